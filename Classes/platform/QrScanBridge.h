// The platform's camera scanner. A scan is started through the bridge; the scanner's result comes back
// later through the platform's messaging library as message id 1 and goes to the callback of the scan.
#pragma once

class QrScanBridge;

// (code, decoded text or null, bridge, context given to openZxing).
using QrScanCallback = void (*)(int code, const char* text, QrScanBridge* bridge, void* context);

class QrScanBridge {
public:
    static constexpr const char* kToolsClass = "com/app/tools/AppToolsUtils";
    static constexpr const char* kStartMethod = "startZxing";
    static constexpr const char* kVoidSignature = "()V";
    // The messaging library's id of a scan result; other ids belong to other services.
    static constexpr int kScanMessageId = 1;

    static QrScanBridge* getInst();

    // Starts a scan whose result goes to `callback` with `context`. Without a scanner on the platform only
    // the callback is stored.
    void openZxing(QrScanCallback callback, void* context);
    // The messaging library's completion entry point.
    static void commMsgCallback(int messageId, const char* statusText, const char* text, QrScanBridge* bridge,
                                void* context);
    // Drops the scan of `context`, so that a result arriving after its screen has gone reaches nobody.
    void forget(void* context);

    QrScanCallback getCallback() const { return _callback; }

private:
    QrScanBridge() = default;

    QrScanCallback _callback = nullptr;
    void* _context = nullptr;
    int _messageHandle = 0;
};
