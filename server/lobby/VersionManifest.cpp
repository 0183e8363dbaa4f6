/*
 * Answers a version request by comparing the client's two version numbers with a JSON file read
 * from disk. The reply is first filled in as "nothing new", so each early return leaves a complete
 * answer, and at most one update is then written over it.
 */
#include "lobby/VersionManifest.h"

#include <fstream>
#include <iterator>

#include <rapidjson/document.h>

#include "Log.h"

namespace {
// A missing member or one of another type counts as 0, which is not newer than any client version
// from 0 up.
int intMember(const rapidjson::Document& doc, const char* name) {
    auto it = doc.FindMember(name);
    return it != doc.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : 0;
}
std::string stringMember(const rapidjson::Document& doc, const char* name) {
    auto it = doc.FindMember(name);
    return it != doc.MemberEnd() && it->value.IsString() ? it->value.GetString() : std::string();
}
}  // namespace

std::string VersionManifest::absoluteUrl(const std::string& url) const {
    if (url.empty() || _baseUrl.empty() || url.find("://") != std::string::npos) return url;
    return _baseUrl + (url.front() == '/' ? url.substr(1) : url);
}

void VersionManifest::answer(const Snake::ReqVersion& req, Snake::RspVersion& rsp) const {
    rsp.set_result(0);
    // The client stores resver as its resource version whatever the result, so an answer that sends
    // nothing new gives its own version back.
    rsp.set_resver(req.resver());
    rsp.set_apkver(req.apkver());

    std::ifstream in(_path, std::ios::binary);
    if (!in) return;
    std::string text;
    // One byte above the limit tells a file of exactly 65536 bytes, which is accepted, from a
    // longer one.
    text.resize(kMaxFileBytes + 1);
    in.read(&text[0], static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    rapidjson::Document doc;
    if (text.size() > kMaxFileBytes || doc.Parse(text.c_str()).HasParseError() || !doc.IsObject()) {
        Log::error("%s is not a version manifest; every client counts as up to date", _path.c_str());
        return;
    }
    const int apkver = intMember(doc, "apkver");
    const int resver = intMember(doc, "resver");
    const std::string apkurl = absoluteUrl(stringMember(doc, "apkurl"));
    const std::string resurl = absoluteUrl(stringMember(doc, "resurl"));
    // The package goes first: with 1002 and 1004 in the manifest, a client at 1001 and 1000 gets
    // only the package and its own resver back.
    if (apkver > req.apkver() && !apkurl.empty()) {
        rsp.set_result(1);
        rsp.set_url(apkurl);
        rsp.set_size(intMember(doc, "apksize"));
        rsp.set_apkver(apkver);
    } else if (resver > req.resver() && !resurl.empty()) {
        rsp.set_result(2);
        rsp.set_url(resurl);
        rsp.set_size(intMember(doc, "ressize"));
        rsp.set_resver(resver);
    }
}
