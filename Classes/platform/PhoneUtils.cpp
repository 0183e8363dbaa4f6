#include "platform/PhoneUtils.h"

#include <cstdlib>
#include <cstring>

#include "engine/bridge/Bridge.h"

void PhoneUtils::copyToBuffer(const std::string& text, char* buf, int len) {
    if (!buf || len <= 0) return;
    size_t room = static_cast<size_t>(len) - 1;
    size_t n = text.size() < room ? text.size() : room;
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
}

void PhoneUtils::callStringMethod(const char* method, char* buf, int len) {
    auto text = engine::Bridge::getInstance()->callStaticStringMethod(kDeviceHelperClass, method, kStringResult);
    if (text) copyToBuffer(*text, buf, len);
}

void PhoneUtils::getImsi(char* buf, int len) { callStringMethod("getImsi", buf, len); }

void PhoneUtils::getImei(char* buf, int len) { callStringMethod("getImei", buf, len); }

void PhoneUtils::getChannel(char* buf, int len) { callStringMethod("getChannel", buf, len); }

void PhoneUtils::getSDPath(char* buf, int len) { callStringMethod("getSDpath", buf, len); }

void PhoneUtils::getApkPath(char* buf, int len) { callStringMethod("getApkPath", buf, len); }

int PhoneUtils::getApkVersion() {
    auto text =
        engine::Bridge::getInstance()->callStaticStringMethod(kDeviceHelperClass, "getApkVersion", kStringResult);
    if (!text) return kUnknownApkVersion;
    return std::atoi(text->c_str());
}

void PhoneUtils::copyToClipboard(const std::string& text) {
    engine::Bridge::getInstance()->callStaticVoidMethod(kDeviceHelperClass, "copyToClipboard", kStringToVoid, {text});
}

void PhoneUtils::installApk(const std::string& path) {
    engine::Bridge::getInstance()->callStaticVoidMethod(kDeviceHelperClass, "installApk", kStringToVoid, {path});
}

void PhoneUtils::deleteDirectory(const std::string& path) {
    engine::BridgeValue ignored;
    engine::Bridge::getInstance()->callStaticMethod(kDeviceHelperClass, "deleteDirectory", kStringToBoolean, {path},
                                                    &ignored);
}
