#include "engine/io/HttpClient.h"

#include <curl/curl.h>

#include "engine/io/HttpRequest.h"
#include "engine/io/HttpResponse.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace engine {

namespace {
constexpr long kMaxRedirects = 5;
// Addresses come from servers; anything but the web (files, other protocols) is refused.
constexpr const char* kAllowedProtocols = "http,https";

HttpClient* s_instance = nullptr;
std::once_flag s_curlInit;

// libcurl calls this at least about once a second, even while waiting for data; a non-zero answer aborts.
int abortWhenAsked(void* aborting, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(aborting)->load() ? 1 : 0;
}

size_t appendBytes(char* data, size_t size, size_t count, void* out) {
    auto* buffer = static_cast<std::vector<char>*>(out);
    buffer->insert(buffer->end(), data, data + size * count);
    return size * count;
}
}  // namespace

// Lets jobs already posted to the main thread find out that their client is gone.
struct HttpClient::Lifetime {
    bool closed = false;  // main thread only
};

struct HttpClient::Result {
    bool succeed = false;
    long responseCode = 0;
    std::vector<char> data;
    std::vector<char> header;
    std::string error;
    bool aborted = false;
};

// At program exit the shared client's worker is stopped so that no thread outlives main(); the requests it
// holds are left to the operating system, since their targets may already be gone with the statics.
struct HttpClientExitGuard {
    ~HttpClientExitGuard() {
        if (s_instance) s_instance->stopWorker();
    }
};

HttpClient* HttpClient::getInstance() {
    static HttpClientExitGuard guard;
    if (!s_instance) s_instance = new HttpClient();
    return s_instance;
}

void HttpClient::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

HttpClient::HttpClient() : _lifetime(std::make_shared<Lifetime>()) {
    std::call_once(s_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpClient::~HttpClient() {
    _lifetime->closed = true;
    std::vector<Job> dropped = stopWorker();
    // Releasing here, on the main thread, may free targets; none of them is called back.
    for (Job& job : dropped) {
        if (job.request) job.request->clearCallback();
    }
}

void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    request->retain();
    Job job;
    job.request = std::shared_ptr<HttpRequest>(request, [](HttpRequest* r) { r->release(); });
    job.url = request->getUrl();
    job.headers = request->getHeaders();
    job.connectTimeoutSeconds = _connectTimeoutSeconds;
    job.readTimeoutSeconds = _readTimeoutSeconds;
    std::lock_guard<std::mutex> lock(_mutex);
    if (_stopping) return;  // job (and with it the request) is released as it goes out of scope
    _queue.push_back(std::move(job));
    if (!_worker.joinable()) _worker = std::thread([this] { workerLoop(); });
    _wake.notify_one();
}

std::vector<HttpClient::Job> HttpClient::stopWorker() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
        _aborting = true;
        _wake.notify_all();
    }
    if (_worker.joinable()) _worker.join();
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<Job> left = std::move(_unfinished);
    _unfinished.clear();
    for (Job& job : _queue) left.push_back(std::move(job));
    _queue.clear();
    return left;
}

void HttpClient::workerLoop() {
    Scheduler* mainThread = Director::getInstance()->getScheduler();
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
            if (_stopping) return;
            job = std::move(_queue.front());
            _queue.pop_front();
        }
        auto result = std::make_shared<Result>(perform(job));
        if (result->aborted) {
            std::lock_guard<std::mutex> lock(_mutex);
            _unfinished.push_back(std::move(job));
            return;
        }
        // The request moves into the job, so that its last reference always dies on the main thread.
        mainThread->performFunctionInMainThread([this, lifetime = _lifetime, request = std::move(job.request),
                                                 result]() {
            if (lifetime->closed) return;
            HttpResponse* response = HttpResponse::create(request.get());
            response->setSucceed(result->succeed);
            response->setResponseCode(result->responseCode);
            response->setResponseData(std::move(result->data));
            response->setResponseHeader(std::move(result->header));
            response->setErrorBuffer(result->error);
            request->deliver(this, response);
            // The target was kept alive for this call only.
            request->clearCallback();
        });
    }
}

HttpClient::Result HttpClient::perform(const Job& job) {
    Result result;
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = "cannot start a transfer";
        return result;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    curl_slist* headers = nullptr;
    for (const std::string& line : job.headers) headers = curl_slist_append(headers, line.c_str());

    curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(job.connectTimeoutSeconds));
    // A read timeout, not a limit on the whole transfer: a large body on a slow link may take its time.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(job.readTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.data);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, appendBytes);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &result.header);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abortWhenAsked);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &_aborting);

    CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.responseCode);
    if (code == CURLE_ABORTED_BY_CALLBACK && _aborting.load()) {
        result.aborted = true;
    } else if (code != CURLE_OK) {
        result.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
    } else if (result.responseCode < 200 || result.responseCode > 299) {
        result.error = "HTTP status " + std::to_string(result.responseCode);
    } else {
        result.succeed = true;
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
}

}  // namespace engine
