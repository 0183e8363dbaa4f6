// What ReqVersion is answered from: "version.json" in the data directory, written by whoever publishes a
// package or resource update, for example
//   {"apkver": 1002, "apkurl": "http://host/game.apk", "apksize": 20480,
//    "resver": 1004, "resurl": "http://host/res.zip", "ressize": 512}
// (sizes in KiB). A url without a scheme ("update/res.zip") is relative to the root of the server's own
// HTTP side, which serves the data directory's "update" folder there. A client older than apkver is sent to the package, else one older than resver to the
// resources; with no manifest, or one that cannot be read, every client is up to date.
#pragma once

#include <string>

#include "msg_snakesgame.pb.h"

class VersionManifest {
public:
    static constexpr const char* kFileName = "version.json";
    // The manifest is read for every request, so that a new one takes effect without a restart; a file
    // larger than this is not a manifest.
    static constexpr size_t kMaxFileBytes = 65536;

    explicit VersionManifest(std::string path) : _path(std::move(path)) {}

    // "http://host:port/" that relative urls are resolved against; "" leaves them as written.
    void setBaseUrl(std::string url) { _baseUrl = std::move(url); }
    void answer(const Snake::ReqVersion& req, Snake::RspVersion& rsp) const;

private:
    std::string absoluteUrl(const std::string& url) const;

    std::string _path;
    std::string _baseUrl;
};
