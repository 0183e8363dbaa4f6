#include "http/HttpFileServer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <httplib.h>

#include "Log.h"
#include "http/SharePage.h"

namespace {

constexpr size_t kReadChunkBytes = 64 * 1024;

std::string realPath(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

const char* contentType(const std::string& path) {
    auto endsWith = [&](const char* suffix) {
        const size_t n = std::strlen(suffix);
        return path.size() >= n && path.compare(path.size() - n, n, suffix) == 0;
    };
    if (endsWith(".png")) return "image/png";
    if (endsWith(".jpg") || endsWith(".jpeg")) return "image/jpeg";
    if (endsWith(".zip")) return "application/zip";
    if (endsWith(".json")) return "application/json";
    return "application/octet-stream";
}

// An open file the response reads from; closed when the last response part is sent.
struct OpenFile {
    explicit OpenFile(int d) : fd(d) {}
    ~OpenFile() {
        if (fd >= 0) close(fd);
    }
    int fd;
};

// Every range must lie inside the file: the library would otherwise answer a range past the end with a
// negative length. A range reaching past the end is refused too rather than cut (no client of ours asks
// for one; a resume asks for "from-").
bool rangesInside(const httplib::Ranges& ranges, size_t size) {
    if (ranges.size() > HttpFileServer::kMaxRanges) return false;
    const auto n = static_cast<ssize_t>(size);
    for (const httplib::Range& r : ranges) {
        const bool ok = r.first >= 0 ? r.first < n && (r.second == -1 || (r.second >= r.first && r.second < n))
                                     : r.second > 0 && r.second <= n;
        if (!ok) return false;
    }
    return true;
}

}  // namespace

HttpFileServer::HttpFileServer(std::string dataDir, long bytesPerSecond)
    : _dataDir(std::move(dataDir)), _bytesPerSecond(bytesPerSecond) {}

HttpFileServer::~HttpFileServer() { stop(); }

std::string HttpFileServer::resolve(const std::string& folder, const std::string& relative) {
    if (relative.empty() || relative.front() == '/' || relative.find('\0') != std::string::npos ||
        relative.find('\\') != std::string::npos)
        return {};
    // No climbing, whatever the file system would make of it.
    size_t start = 0;
    while (start <= relative.size()) {
        const size_t end = std::min(relative.find('/', start), relative.size());
        if (relative.compare(start, end - start, "..") == 0 && end - start == 2) return {};
        start = end + 1;
    }
    const std::string root = realPath(folder);
    const std::string file = realPath(folder + "/" + relative);
    // A symlink may point anywhere: what counts is where the path really ends.
    if (root.empty() || file.size() <= root.size() + 1 || file.compare(0, root.size(), root) != 0 ||
        file[root.size()] != '/')
        return {};
    struct stat st {};
    if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return file;
}

bool HttpFileServer::start(const std::string& bindAddress, uint16_t port, std::string& error) {
    for (const char* folder : {kUpdateFolder, kPortraitFolder}) {
        const std::string path = _dataDir + "/" + folder;
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot create " + path + ": " + std::strerror(errno);
            return false;
        }
    }
    _server = std::make_unique<httplib::Server>();
    httplib::Server& server = *_server;
    server.new_task_queue = [] { return new httplib::ThreadPool(kMaxConnections); };
    server.set_payload_max_length(kMaxRequestBodyBytes);
    server.set_read_timeout(kIoTimeoutSeconds, 0);
    server.set_write_timeout(kIoTimeoutSeconds, 0);
    server.set_keep_alive_max_count(kMaxRequestsPerConnection);
    server.set_keep_alive_timeout(kIoTimeoutSeconds);
    server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        if (req.method == "GET" || req.method == "HEAD") return httplib::Server::HandlerResponse::Unhandled;
        res.status = 405;
        res.set_header("Allow", "GET, HEAD");
        return httplib::Server::HandlerResponse::Handled;
    });
    const std::string dataDir = _dataDir;
    const long rate = _bytesPerSecond;
    server.Get(R"(/(update|portrait)/(.+))", [dataDir, rate](const httplib::Request& req, httplib::Response& res) {
        const std::string file = resolve(dataDir + "/" + req.matches[1].str(), req.matches[2].str());
        if (file.empty()) {
            Log::debug("http: %s refused", req.path.c_str());
            res.status = 404;
            return;
        }
        auto open = std::make_shared<OpenFile>(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
        struct stat st {};
        if (open->fd < 0 || fstat(open->fd, &st) != 0) {
            res.status = 404;
            return;
        }
        if (!rangesInside(req.ranges, static_cast<size_t>(st.st_size))) {
            res.status = 416;
            res.set_header("Content-Range", "bytes */" + std::to_string(st.st_size));
            return;
        }
        // The library cuts the requested range out of what the provider gives (206 and Content-Range).
        res.set_header("Accept-Ranges", "bytes");
        // With a rate cap, chunks of a tenth of a second's worth go out a tenth of a second apart.
        const size_t chunk = rate > 0 ? std::clamp<size_t>(size_t(rate) / 10, 1, kReadChunkBytes) : kReadChunkBytes;
        res.set_content_provider(
            static_cast<size_t>(st.st_size), contentType(file),
            [open, chunk, rate](size_t offset, size_t length, httplib::DataSink& sink) {
                char buffer[kReadChunkBytes];
                const ssize_t n = pread(open->fd, buffer, std::min(length, chunk), static_cast<off_t>(offset));
                if (n <= 0) return false;  // the file shrank under us: cut the response
                if (!sink.write(buffer, static_cast<size_t>(n))) return false;
                if (rate > 0) std::this_thread::sleep_for(std::chrono::microseconds(int64_t(n) * 1000000 / rate));
                return true;
            });
    });
    if (_sharePage) {
        std::shared_ptr<SharePage> page = _sharePage;
        server.Get(SharePage::kPath, [page](const httplib::Request& req, httplib::Response& res) {
            const std::string appId = req.get_param_value("appid");
            const std::string uid = req.get_param_value("uid");
            const SharePage::Page shown =
                page->render(req.has_param("appid") ? &appId : nullptr, req.has_param("uid") ? &uid : nullptr);
            res.status = shown.status;
            // The page needs nothing from elsewhere: its one picture is inline.
            res.set_header("Content-Security-Policy", "default-src 'none'; img-src data:; style-src 'unsafe-inline'");
            res.set_header("X-Content-Type-Options", "nosniff");
            res.set_content(shown.html, "text/html; charset=utf-8");
        });
    }
    // One line per request, like a web server's access log: enough to see a download resumed.
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        const std::string range = req.get_header_value("Range");
        Log::info("http: %s %s %d %s", req.method.c_str(), req.path.c_str(), res.status,
                  range.empty() ? "-" : range.c_str());
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) res.set_content(std::to_string(res.status) + "\n", "text/plain");
    });

    const int bound = port == 0 ? server.bind_to_any_port(bindAddress) : (server.bind_to_port(bindAddress, port) ? port : -1);
    if (bound <= 0) {
        error = "cannot listen for HTTP on " + bindAddress + ":" + std::to_string(port);
        _server.reset();
        return false;
    }
    _port = static_cast<uint16_t>(bound);
    _thread = std::thread([this] { _server->listen_after_bind(); });
    // stop() only reaches a server that is running: wait for the thread to get there.
    while (!_server->is_running()) std::this_thread::yield();
    return true;
}

void HttpFileServer::stop() {
    if (!_server) return;
    _server->stop();
    if (_thread.joinable()) _thread.join();
    _server.reset();
}
