/*
 * Keeps a table of callable methods and a set of message callbacks. A method is stored under its
 * class path, name and signature, with the signature parsed once at registration;
 * callStaticMethod() then checks arguments and result against the parsed kinds, and the typed
 * wrappers unpack the value into an optional. Messages take another path: postMessage() queues a
 * closure on the scheduler, which runs deliver() on the main thread. The mutex guards the method
 * table, while the callbacks rely on staying on the main thread.
 */
#include "engine/bridge/Bridge.h"

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace engine {
namespace {

constexpr const char* kStringType = "Ljava/lang/String;";

}  // namespace

Bridge* Bridge::getInstance() {
    // Allocated once and not deleted here, so the pointer stays valid for closures that
    // postMessage() has queued and for calls made during static destruction.
    static Bridge* instance = new Bridge();
    return instance;
}

// Reads the parameter types up to ')' and then one result type: "(ILjava/lang/String;)Z" gives Int
// and String with a Boolean result. On failure the outputs may be partly filled, so the caller
// must discard them.
bool Bridge::parseSignature(const std::string& signature, std::vector<Kind>& parameters, Kind& result) {
    // The shortest signature, "()V", has three characters.
    if (signature.size() < 3 || signature[0] != '(') return false;
    const size_t stringLength = std::char_traits<char>::length(kStringType);
    // Reads one type at i and moves i past it. Void is accepted only where allowVoid is set, which
    // is for the result.
    auto readType = [&](size_t& i, bool allowVoid, Kind& kind) {
        if (i >= signature.size()) return false;
        switch (signature[i]) {
        case 'V': if (!allowVoid) return false; kind = Kind::Void; ++i; return true;
        case 'Z': kind = Kind::Boolean; ++i; return true;
        case 'I': kind = Kind::Int; ++i; return true;
        case 'F': kind = Kind::Float; ++i; return true;
        case 'L':
            if (signature.compare(i, stringLength, kStringType) != 0) return false;
            kind = Kind::String;
            i += stringLength;
            return true;
        default: return false;
        }
    };
    parameters.clear();
    size_t i = 1;
    while (i < signature.size() && signature[i] != ')') {
        Kind kind;
        if (!readType(i, false, kind)) return false;
        parameters.push_back(kind);
    }
    // The loop ran off the end without finding ')'.
    if (i >= signature.size()) return false;
    ++i;
    if (!readType(i, true, result)) return false;
    // Anything left after the result type makes the signature invalid, so "()VI" is refused.
    return i == signature.size();
}

// Compares the held alternative exactly, with no conversion: an int does not pass for a Float.
bool Bridge::matches(Kind kind, const BridgeValue& value) {
    switch (kind) {
    case Kind::Void: return std::holds_alternative<std::monostate>(value);
    case Kind::Boolean: return std::holds_alternative<bool>(value);
    case Kind::Int: return std::holds_alternative<int>(value);
    case Kind::Float: return std::holds_alternative<float>(value);
    // A platform string may be null.
    case Kind::String: return std::holds_alternative<std::string>(value) || std::holds_alternative<std::monostate>(value);
    }
    return false;
}

bool Bridge::registerStaticMethod(const std::string& classPath, const std::string& methodName,
                                  const std::string& signature, BridgeMethod method) {
    Entry entry;
    if (!method || !parseSignature(signature, entry.parameters, entry.result)) {
        logError(kLogTag, "cannot register %s.%s%s", classPath.c_str(), methodName.c_str(), signature.c_str());
        return false;
    }
    entry.method = std::move(method);
    std::lock_guard<std::mutex> lock(_mutex);
    // Registering the same three names again replaces the earlier method, which is how an
    // implementation can be swapped.
    _methods[Key(classPath, methodName, signature)] = std::move(entry);
    return true;
}

void Bridge::unregisterStaticMethod(const std::string& classPath, const std::string& methodName,
                                    const std::string& signature) {
    std::lock_guard<std::mutex> lock(_mutex);
    _methods.erase(Key(classPath, methodName, signature));
}

bool Bridge::hasStaticMethod(const std::string& classPath, const std::string& methodName,
                             const std::string& signature) const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _methods.count(Key(classPath, methodName, signature)) != 0;
}

void Bridge::logMethodNotFound(const std::string& name) { logInfo(kLogTag, "%s mothod not found!", name.c_str()); }

bool Bridge::callStaticMethod(const std::string& classPath, const std::string& methodName,
                              const std::string& signature, const BridgeArgs& args, BridgeValue* result,
                              const std::string& logName) {
    Entry entry;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        auto it = _methods.find(Key(classPath, methodName, signature));
        if (it == _methods.end()) {
            logMethodNotFound(logName.empty() ? methodName : logName);
            return false;
        }
        entry = it->second;  // a copy: the method may register or unregister others
    }
    bool argsMatch = args.size() == entry.parameters.size();
    for (size_t i = 0; argsMatch && i < args.size(); ++i) {
        // A string argument must be a real string; the null that matches() accepts for a String is
        // allowed for results only.
        argsMatch = entry.parameters[i] != Kind::String ? matches(entry.parameters[i], args[i])
                                                        : std::holds_alternative<std::string>(args[i]);
    }
    if (!argsMatch) {
        logError(kLogTag, "%s.%s%s called with arguments of other types", classPath.c_str(), methodName.c_str(),
                 signature.c_str());
        return false;
    }
    // Runs without the lock, since the mutex is not recursive and a method that used the table
    // would otherwise block on itself.
    BridgeValue value = entry.method(args);
    if (!matches(entry.result, value)) {
        logError(kLogTag, "%s.%s%s returned a value of another type", classPath.c_str(), methodName.c_str(),
                 signature.c_str());
        // The method has already run, so the call still counts as made and returns true; the
        // caller receives an empty value, which the typed wrappers turn into nullopt.
        value = BridgeValue();
    }
    if (result) *result = std::move(value);
    return true;
}

bool Bridge::callStaticVoidMethod(const std::string& classPath, const std::string& methodName,
                                  const std::string& signature, const BridgeArgs& args, const std::string& logName) {
    return callStaticMethod(classPath, methodName, signature, args, nullptr, logName);
}

std::optional<std::string> Bridge::callStaticStringMethod(const std::string& classPath, const std::string& methodName,
                                                          const std::string& signature, const BridgeArgs& args,
                                                          const std::string& logName) {
    BridgeValue value;
    if (!callStaticMethod(classPath, methodName, signature, args, &value, logName)) return std::nullopt;
    // A null string arrives as monostate, so get_if finds no text and the result is nullopt, the
    // same as for a missing method.
    if (auto* text = std::get_if<std::string>(&value)) return *text;
    return std::nullopt;
}

std::optional<int> Bridge::callStaticIntMethod(const std::string& classPath, const std::string& methodName,
                                               const std::string& signature, const BridgeArgs& args,
                                               const std::string& logName) {
    BridgeValue value;
    if (!callStaticMethod(classPath, methodName, signature, args, &value, logName)) return std::nullopt;
    if (auto* number = std::get_if<int>(&value)) return *number;
    return std::nullopt;
}

std::optional<bool> Bridge::callStaticBooleanMethod(const std::string& classPath, const std::string& methodName,
                                                    const std::string& signature, const BridgeArgs& args,
                                                    const std::string& logName) {
    BridgeValue value;
    if (!callStaticMethod(classPath, methodName, signature, args, &value, logName)) return std::nullopt;
    if (auto* flag = std::get_if<bool>(&value)) return *flag;
    return std::nullopt;
}

std::optional<float> Bridge::callStaticFloatMethod(const std::string& classPath, const std::string& methodName,
                                                   const std::string& signature, const BridgeArgs& args,
                                                   const std::string& logName) {
    BridgeValue value;
    if (!callStaticMethod(classPath, methodName, signature, args, &value, logName)) return std::nullopt;
    if (auto* number = std::get_if<float>(&value)) return *number;
    return std::nullopt;
}

int Bridge::registerMessageCallback(MessageCallback callback) {
    // Handles start at 1, so 0 can stand for "not registered", and unregistering it does nothing.
    if (!callback) return 0;
    int handle = _nextHandle++;
    _callbacks[handle] = std::move(callback);
    return handle;
}

void Bridge::unregisterMessageCallback(int handle) { _callbacks.erase(handle); }

void Bridge::postMessage(int messageId, std::optional<std::string> status, std::optional<std::string> text) {
    // The closure owns both texts, so the posting thread may drop its own at once, and _callbacks
    // is left untouched until deliver() runs.
    Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [this, messageId, status = std::move(status), text = std::move(text)]() { deliver(messageId, status, text); });
}

void Bridge::deliver(int messageId, const std::optional<std::string>& status, const std::optional<std::string>& text) {
    // Callbacks may unregister themselves (or others) while being called.
    std::vector<int> handles;
    for (const auto& entry : _callbacks) handles.push_back(entry.first);
    for (int handle : handles) {
        auto it = _callbacks.find(handle);
        // An earlier callback in this round may have removed this one. Callbacks added during the
        // round are not in handles and wait for the next message.
        if (it == _callbacks.end()) continue;
        // A copy, because a callback that unregisters itself would otherwise destroy the function
        // object while it is running.
        MessageCallback callback = it->second;
        // The pointers belong to the message being delivered, so a callback that needs the text
        // later must copy it.
        callback(messageId, status ? status->c_str() : nullptr, text ? text->c_str() : nullptr);
    }
}

// Numbering starts again at 1, so handles from before the reset must be dropped: an old handle
// could now remove somebody else's callback. Only the method table needs the lock; the rest must
// run on the main thread.
void Bridge::reset() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _methods.clear();
    }
    _callbacks.clear();
    _nextHandle = 1;
}

}  // namespace engine
