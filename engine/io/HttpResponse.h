// The outcome of one HttpRequest, handed to its callback on the main thread. A response succeeds only
// when the transfer completed and the server answered with a 2xx status; otherwise the error buffer says
// why (the transfer's error, or the status the server sent).
#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/io/HttpRequest.h"

namespace engine {

class HttpResponse : public Ref {
public:
    static HttpResponse* create(HttpRequest* request);

    HttpRequest* getHttpRequest() const { return _request.get(); }
    bool isSucceed() const { return _succeed; }
    // The HTTP status, or 0 when no answer arrived.
    long getResponseCode() const { return _responseCode; }
    std::vector<char>* getResponseData() { return &_data; }
    std::vector<char>* getResponseHeader() { return &_header; }
    const char* getErrorBuffer() const { return _error.c_str(); }

    void setSucceed(bool succeed) { _succeed = succeed; }
    void setResponseCode(long code) { _responseCode = code; }
    void setResponseData(std::vector<char> data) { _data = std::move(data); }
    void setResponseHeader(std::vector<char> header) { _header = std::move(header); }
    void setErrorBuffer(const std::string& error) { _error = error; }

protected:
    HttpResponse() = default;

private:
    RefPtr<HttpRequest> _request;
    bool _succeed = false;
    long _responseCode = 0;
    std::vector<char> _data;
    std::vector<char> _header;
    std::string _error;
};

}  // namespace engine
