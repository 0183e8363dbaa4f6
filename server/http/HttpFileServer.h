// The server's HTTP side: the update files ("update/") and the players' portrait pictures ("portrait/")
// of the data directory, and the players' share page (SharePage), GET and HEAD only, with byte ranges so that a cut download resumes. It runs on
// threads of its own (the HTTP library's pool), never on the io thread of the lobby and rooms; it only
// reads files, so it shares no state with them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

class SharePage;

class HttpFileServer {
public:
    static constexpr const char* kUpdateFolder = "update";
    static constexpr const char* kPortraitFolder = "portrait";
    // Connections served at once (one pool thread each); further ones wait to be accepted.
    static constexpr int kMaxConnections = 16;
    // Request lines and header lines are bounded by the library (8 KiB); no request served has a body.
    static constexpr size_t kMaxRequestBodyBytes = 0;
    // A connection that sends or takes nothing for this long is closed, so a silent peer frees its thread.
    static constexpr int kIoTimeoutSeconds = 5;
    static constexpr int kMaxRequestsPerConnection = 20;
    static constexpr size_t kMaxRanges = 8;  // per request

    // bytesPerSecond > 0 caps the rate each response is sent at (so update downloads leave room for play
    // on a shared uplink); 0 sends as fast as the peer takes.
    explicit HttpFileServer(std::string dataDir, long bytesPerSecond = 0);
    ~HttpFileServer();

    // The share page to serve at SharePage::kPath; set before start().
    void setSharePage(std::shared_ptr<SharePage> page) { _sharePage = std::move(page); }

    // Makes the two folders, binds (port 0 picks a free one) and starts serving; false with the reason.
    bool start(const std::string& bindAddress, uint16_t port, std::string& error);
    // Stops accepting and waits for the serving threads. Safe to call twice.
    void stop();
    uint16_t port() const { return _port; }

    // The file a request path names inside folder, or "" when the path is not a plain file inside it
    // (absolute, "..", a symlink or anything else resolving outside, a directory, missing).
    static std::string resolve(const std::string& folder, const std::string& relative);

private:
    std::string _dataDir;
    long _bytesPerSecond;
    std::shared_ptr<SharePage> _sharePage;
    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    uint16_t _port = 0;
};
