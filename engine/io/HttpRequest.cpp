/*
 * Holds at most one form of callback at a time, since each setter clears the other, and dispatches
 * the response to it.
 */
#include "engine/io/HttpRequest.h"

namespace engine {

void HttpRequest::setResponseCallback(Ref* target, SEL_HttpResponse selector) {
    _target = target;
    _selector = selector;
    _callback = nullptr;
}

void HttpRequest::setResponseCallback(const HttpResponseCallback& callback) {
    _target.reset();
    _selector = nullptr;
    _callback = callback;
}

void HttpRequest::deliver(HttpClient* client, HttpResponse* response) {
    if (_target && _selector) {
        // This second reference keeps the target alive through the call even if its method clears
        // or replaces the callback.
        RefPtr<Ref> target = _target;
        (target.get()->*_selector)(client, response);
    } else if (_callback) {
        HttpResponseCallback callback = _callback;
        callback(client, response);
    }
}

void HttpRequest::clearCallback() {
    _target.reset();
    _selector = nullptr;
    _callback = nullptr;
}

}  // namespace engine
