// The platform's external account login and the application restart, on the platform's account class.
// The login is configured on the platform side by two resource texts naming the class and static method
// that start it; its completion comes back through the platform's messaging library as message id 0.
#pragma once

// Receives the login's result code, the result text (never null; empty when the platform gave none) and
// the context handed to login3rdAccount.
using Login3rdCallback = void (*)(int code, const char* result, void* context);

class AccountLogin {
public:
    static constexpr const char* kAccountClass = "com/vell/util/VellAccountHelper";
    static constexpr const char* kResourceSignature = "(Ljava/lang/String;)Ljava/lang/String;";
    static constexpr const char* kVoidSignature = "()V";
    static constexpr const char* kClassNameResource = "login_3rdaccount_class_name";
    static constexpr const char* kMethodNameResource = "login_3rdaccount_method_name";
    // The messaging library's id of a login completion; other ids belong to other services.
    static constexpr int kLoginMessageId = 0;
    // The code reported when the completion carries no status text.
    static constexpr int kNoStatusCode = 1;

    // Fills both buffers with the configured class and method names; true when both are non-empty.
    static bool needLogin3rdAccont(char* classBuf, int classLen, char* methodBuf, int methodLen);
    // Remembers the callback and context, then calls className.methodName "()V" to start the login.
    static void login3rdAccount(const char* className, const char* methodName, Login3rdCallback callback,
                                void* context);
    static void restartApp();

    // The messaging library's completion; only message id 0 is a login result.
    static void onPlatformMessage(int messageId, const char* status, const char* result);
};
