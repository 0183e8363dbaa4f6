#include "platform/AccountLogin.h"

#include <optional>
#include <string>

#include "engine/bridge/Bridge.h"
#include "platform/PhoneUtils.h"

namespace {

Login3rdCallback s_callback = nullptr;
void* s_context = nullptr;
int s_messageHandle = 0;

void readResource(const char* name, char* buf, int len) {
    auto text = engine::Bridge::getInstance()->callStaticStringMethod(
        AccountLogin::kAccountClass, "getResourceString", AccountLogin::kResourceSignature, {std::string(name)});
    if (text) PhoneUtils::copyToBuffer(*text, buf, len);
}

}  // namespace

bool AccountLogin::needLogin3rdAccont(char* classBuf, int classLen, char* methodBuf, int methodLen) {
    readResource(kClassNameResource, classBuf, classLen);
    readResource(kMethodNameResource, methodBuf, methodLen);
    return classBuf && methodBuf && classLen > 0 && methodLen > 0 && classBuf[0] != '\0' && methodBuf[0] != '\0';
}

void AccountLogin::login3rdAccount(const char* className, const char* methodName, Login3rdCallback callback,
                                   void* context) {
    auto* bridge = engine::Bridge::getInstance();
    // One registration at a time: a second login replaces the first one's callback and context.
    bridge->unregisterMessageCallback(s_messageHandle);
    s_callback = callback;
    s_context = context;
    s_messageHandle = bridge->registerMessageCallback(&AccountLogin::onPlatformMessage);
    bridge->callStaticVoidMethod(className ? className : "", methodName ? methodName : "", kVoidSignature);
}

void AccountLogin::restartApp() {
    engine::Bridge::getInstance()->callStaticVoidMethod(kAccountClass, "restartApp", kVoidSignature);
}

void AccountLogin::onPlatformMessage(int messageId, const char* status, const char* result) {
    if (messageId != kLoginMessageId || !s_callback) return;
    int code = status && status[0] != '\0' ? status[0] - '0' : kNoStatusCode;
    s_callback(code, result ? result : "", s_context);
}
