// The stand-in for the phone's managed runtime. The platform's static methods are registered by class
// path, method name and type signature ("()Ljava/lang/String;"); the game calls them by the same three,
// and a call misses exactly when one of them differs, as a lookup on the phone would. A miss writes
// "<name> mothod not found!" at the info level under kLogTag and yields nothing. The desktop host
// registers its implementations; tests register fakes.
//
// The platform's messaging library delivers completions (a scan, a login) to native callbacks. Here the
// platform side posts them from any thread with postMessage; they reach the registered callbacks on the
// main thread on the next frame.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace engine {

// A platform value: nothing (void, or a null string), a boolean ("Z"), an int ("I"), a float ("F") or a
// string ("Ljava/lang/String;").
using BridgeValue = std::variant<std::monostate, bool, int, float, std::string>;
using BridgeArgs = std::vector<BridgeValue>;
using BridgeMethod = std::function<BridgeValue(const BridgeArgs&)>;

class Bridge {
public:
    static constexpr const char* kLogTag = "NativeBridge";

    // messageId, status text, result text; either text may be null.
    using MessageCallback = std::function<void(int, const char*, const char*)>;

    static Bridge* getInstance();

    // False (and nothing registered) when the signature cannot be read.
    bool registerStaticMethod(const std::string& classPath, const std::string& methodName,
                              const std::string& signature, BridgeMethod method);
    void unregisterStaticMethod(const std::string& classPath, const std::string& methodName,
                                const std::string& signature);
    bool hasStaticMethod(const std::string& classPath, const std::string& methodName,
                         const std::string& signature) const;

    // Calls the method with arguments that must match the signature's parameter types. False when the
    // method is missing (logged under `logName`, or the method name when empty) or the arguments do not
    // match (logged at the error level). `result` receives what the method returned.
    bool callStaticMethod(const std::string& classPath, const std::string& methodName, const std::string& signature,
                          const BridgeArgs& args, BridgeValue* result = nullptr,
                          const std::string& logName = std::string());
    bool callStaticVoidMethod(const std::string& classPath, const std::string& methodName,
                              const std::string& signature, const BridgeArgs& args = {},
                              const std::string& logName = std::string());
    // Nothing when the method is missing, or returned null or another type.
    std::optional<std::string> callStaticStringMethod(const std::string& classPath, const std::string& methodName,
                                                      const std::string& signature, const BridgeArgs& args = {},
                                                      const std::string& logName = std::string());
    std::optional<int> callStaticIntMethod(const std::string& classPath, const std::string& methodName,
                                           const std::string& signature, const BridgeArgs& args = {},
                                           const std::string& logName = std::string());
    std::optional<bool> callStaticBooleanMethod(const std::string& classPath, const std::string& methodName,
                                                const std::string& signature, const BridgeArgs& args = {},
                                                const std::string& logName = std::string());
    std::optional<float> callStaticFloatMethod(const std::string& classPath, const std::string& methodName,
                                               const std::string& signature, const BridgeArgs& args = {},
                                               const std::string& logName = std::string());

    // The miss line for callers that look a method up themselves.
    static void logMethodNotFound(const std::string& name);

    // Returns a handle for unregistering.
    int registerMessageCallback(MessageCallback callback);
    void unregisterMessageCallback(int handle);
    // Thread-safe. Null texts stay null for the callbacks.
    void postMessage(int messageId, std::optional<std::string> status, std::optional<std::string> text);

    // Forgets every method and callback (engine reset).
    void reset();

private:
    enum class Kind { Void, Boolean, Int, Float, String };
    struct Entry {
        std::vector<Kind> parameters;
        Kind result = Kind::Void;
        BridgeMethod method;
    };
    using Key = std::tuple<std::string, std::string, std::string>;

    Bridge() = default;
    static bool parseSignature(const std::string& signature, std::vector<Kind>& parameters, Kind& result);
    static bool matches(Kind kind, const BridgeValue& value);
    void deliver(int messageId, const std::optional<std::string>& status, const std::optional<std::string>& text);

    mutable std::mutex _mutex;
    std::map<Key, Entry> _methods;
    std::map<int, MessageCallback> _callbacks;  // main thread only
    int _nextHandle = 1;
};

}  // namespace engine
