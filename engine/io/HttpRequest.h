// One HTTP request for the HttpClient: what to fetch, the extra header lines, a tag the caller reads back
// in the response, and whom to tell. The target (if any) is kept alive until its callback has run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class HttpClient;
class HttpResponse;

using SEL_HttpResponse = void (Ref::*)(HttpClient*, HttpResponse*);
using HttpResponseCallback = std::function<void(HttpClient*, HttpResponse*)>;

class HttpRequest : public Ref {
public:
    enum class Type { GET };

    ENGINE_CREATE_FUNC(HttpRequest)
    bool init() { return true; }

    void setRequestType(Type type) { _type = type; }
    Type getRequestType() const { return _type; }
    void setUrl(const std::string& url) { _url = url; }
    const std::string& getUrl() const { return _url; }
    void setTag(const std::string& tag) { _tag = tag; }
    const std::string& getTag() const { return _tag; }
    // Whole header lines, e.g. "Range: bytes=100-".
    void setHeaders(const std::vector<std::string>& headers) { _headers = headers; }
    const std::vector<std::string>& getHeaders() const { return _headers; }

    // The target's member function is called with the response on the main thread.
    void setResponseCallback(Ref* target, SEL_HttpResponse selector);
    template <class T>
    void setResponseCallback(T* target, void (T::*method)(HttpClient*, HttpResponse*)) {
        setResponseCallback(target, static_cast<SEL_HttpResponse>(method));
    }
    // A callback bound to nothing; it must itself keep alive whatever it touches.
    void setResponseCallback(const HttpResponseCallback& callback);

    Ref* getTarget() const { return _target.get(); }
    // Calls whichever callback was set; nothing when none was.
    void deliver(HttpClient* client, HttpResponse* response);
    // Drops the callback and the target it keeps alive.
    void clearCallback();

protected:
    HttpRequest() = default;

private:
    Type _type = Type::GET;
    std::string _url;
    std::string _tag;
    std::vector<std::string> _headers;
    RefPtr<Ref> _target;
    SEL_HttpResponse _selector = nullptr;
    HttpResponseCallback _callback;
};

}  // namespace engine
