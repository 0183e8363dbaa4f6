// Fetches HttpRequests on one worker thread (libcurl), one after another in the order sent, and hands each
// response to its request's callback on the main thread through the Scheduler's main-thread job queue.
//
// Shutting down is safe at any moment: destroying the client aborts the transfer in progress (through
// libcurl's progress callback), drops the requests still queued and makes sure that no callback runs any
// more, not even for responses already posted to the main thread. Only http and https addresses are
// fetched, and https certificates are verified.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class HttpRequest;

class HttpClient {
public:
    static constexpr int kDefaultConnectTimeoutSeconds = 30;
    // A transfer that receives nothing for this long fails.
    static constexpr int kDefaultReadTimeoutSeconds = 60;

    // The client the game shares; destroyInstance() cancels everything pending (main thread only).
    static HttpClient* getInstance();
    static void destroyInstance();

    HttpClient();
    // Main thread only: aborts, drops and silences every pending request (see above).
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Main thread only. The request is retained until its callback has run (or it was cancelled).
    void send(HttpRequest* request);

    void setTimeoutForConnect(int seconds) { _connectTimeoutSeconds = seconds; }
    int getTimeoutForConnect() const { return _connectTimeoutSeconds; }
    void setTimeoutForRead(int seconds) { _readTimeoutSeconds = seconds; }
    int getTimeoutForRead() const { return _readTimeoutSeconds; }

private:
    // What the worker needs of a request, copied on the main thread so that the worker never reads the
    // request object. `request` releases the request when the last copy goes, which is always on the main
    // thread: the worker only moves it on.
    struct Job {
        std::shared_ptr<HttpRequest> request;
        std::string url;
        std::vector<std::string> headers;
        int connectTimeoutSeconds = 0;
        int readTimeoutSeconds = 0;
    };
    struct Result;
    struct Lifetime;

    void workerLoop();
    Result perform(const Job& job);
    // Aborts the transfer in progress and joins the worker; the jobs it never finished are returned.
    std::vector<Job> stopWorker();
    friend struct HttpClientExitGuard;

    std::shared_ptr<Lifetime> _lifetime;  // shared with the jobs posted to the main thread
    int _connectTimeoutSeconds = kDefaultConnectTimeoutSeconds;
    int _readTimeoutSeconds = kDefaultReadTimeoutSeconds;

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Job> _queue;
    std::vector<Job> _unfinished;  // taken by an aborted transfer, released by the main thread
    bool _stopping = false;
    std::atomic<bool> _aborting{false};  // polled by libcurl's progress callback on the worker
    std::thread _worker;
};

}  // namespace engine
