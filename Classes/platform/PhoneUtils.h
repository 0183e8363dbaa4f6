// Device information and package calls of the platform's device helper class. Text results are copied
// into the caller's buffer, which the caller zero-fills first; the copy is cut so that the buffer always
// keeps its terminating zero. A method the platform does not offer leaves the buffer untouched and writes
// "<method> mothod not found!" to the log.
#pragma once

#include <string>

class PhoneUtils {
public:
    static constexpr const char* kDeviceHelperClass = "com/vell/util/VellDeviceHelper";
    static constexpr const char* kStringResult = "()Ljava/lang/String;";
    static constexpr const char* kStringToVoid = "(Ljava/lang/String;)V";
    static constexpr const char* kStringToBoolean = "(Ljava/lang/String;)Z";
    // What the version check reports when the platform gives no package version.
    static constexpr int kUnknownApkVersion = 1001;

    // Subscriber identity.
    static void getImsi(char* buf, int len);
    // Device identity.
    static void getImei(char* buf, int len);
    // Distribution channel name.
    static void getChannel(char* buf, int len);
    // The installed package's version, read as a decimal number: 1001 when the platform gives none, 0 for
    // a text that is not a number.
    static int getApkVersion();
    // Hands a downloaded package file to the system installer.
    static void installApk(const std::string& path);
    // Puts a text on the system clipboard (the share panel's copy-link button).
    static void copyToClipboard(const std::string& text);
    // Deletes a directory and its contents; the platform's answer is not needed.
    static void deleteDirectory(const std::string& path);
    // Root of the external storage; empty text when there is none.
    static void getSDPath(char* buf, int len);
    // Path of the application's own installation package (a zip archive); empty text when there is none.
    static void getApkPath(char* buf, int len);

    // Copies as much of `text` as fits before the terminating zero of a buffer of `len` bytes.
    static void copyToBuffer(const std::string& text, char* buf, int len);

private:
    static void callStringMethod(const char* method, char* buf, int len);
};
