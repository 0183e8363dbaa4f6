#include "platform/QrScanBridge.h"

#include "engine/base/Log.h"
#include "engine/bridge/Bridge.h"

QrScanBridge* QrScanBridge::getInst() {
    static QrScanBridge instance;
    return &instance;
}

void QrScanBridge::openZxing(QrScanCallback callback, void* context) {
    engine::Bridge* bridge = engine::Bridge::getInstance();
    if (!bridge->hasStaticMethod(kToolsClass, kStartMethod, kVoidSignature)) {
        engine::Bridge::logMethodNotFound("openZxing");
        _callback = callback;
        _context = context;
        return;
    }
    // One registration at a time: a new scan replaces the previous one's context.
    bridge->unregisterMessageCallback(_messageHandle);
    _context = context;
    _messageHandle = bridge->registerMessageCallback([this](int messageId, const char* status, const char* text) {
        commMsgCallback(messageId, status, text, this, _context);
    });
    bridge->callStaticVoidMethod(kToolsClass, kStartMethod, kVoidSignature);
    _callback = callback;
}

void QrScanBridge::commMsgCallback(int messageId, const char* statusText, const char* text, QrScanBridge* bridge,
                                   void* context) {
    engine::log("commMsgCallback msgId %d", messageId);
    if (messageId != kScanMessageId || !bridge || !bridge->_callback) return;
    int code = messageId;
    if (statusText) {
        engine::log("commMsgCallback status %s", statusText);
        code = statusText[0] - '0';
    }
    bridge->_callback(code, text, bridge, context);
}

void QrScanBridge::forget(void* context) {
    if (_context != context) return;
    _callback = nullptr;
    _context = nullptr;
    engine::Bridge::getInstance()->unregisterMessageCallback(_messageHandle);
    _messageHandle = 0;
}
