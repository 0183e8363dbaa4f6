/*
 * Creates autoreleased responses that hold their request; keeping one for longer takes a retain.
 */
#include "engine/io/HttpResponse.h"

namespace engine {

HttpResponse* HttpResponse::create(HttpRequest* request) {
    auto* response = new (std::nothrow) HttpResponse();
    if (!response) return nullptr;
    response->_request = request;
    response->autorelease();
    return response;
}

}  // namespace engine
