/*
 * Reads a skin file and an effect file from one directory and turns them into a price list keyed
 * by article id. load picks the directory, and loadFrom fills a fresh catalogue through the two
 * readers, skins before effects. A file that cannot be used costs only its own articles and a bad
 * entry only itself, so loading still yields a catalogue, possibly an empty one. Afterwards find
 * only looks ids up.
 */
#include "lobby/ShopCatalogue.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include <rapidjson/document.h>

#include "Log.h"

namespace {

// The size comes from stat before anything is read, so an oversized file is never pulled into
// memory. A file that exists but cannot be opened gives an empty text, which fails to parse and is
// logged as malformed.
bool readObject(const std::string& path, rapidjson::Document& doc) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        Log::warn("shop: catalogue %s is missing", path.c_str());
        return false;
    }
    if (static_cast<size_t>(info.st_size) > ShopCatalogue::kMaxFileBytes) {
        Log::warn("shop: catalogue %s is too large", path.c_str());
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    // Iterative parsing does not recurse, so deeply nested JSON cannot exhaust the call stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(s.c_str(), s.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        Log::warn("shop: catalogue %s is malformed", path.c_str());
        return false;
    }
    return true;
}

bool fileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// A rental term's text in seconds: "7 days" -> 7 days; "12 hours", "30 minutes" and "45 seconds" (singular
// too) count in those units, a number with any other word or none counts days. A text that does not start
// with a positive number is no rental term.
int64_t rentalSeconds(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    int64_t count = 0;
    bool any = false;
    // The bound keeps count below a million: "1234567" stops at 123456, and the 7 left over is no
    // known unit, so days are counted. Even 999999 days are 86399913600 seconds, well inside
    // int64_t.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && count < 100000; ++i) {
        count = count * 10 + (text[i] - '0');
        any = true;
    }
    if (!any) return 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    const std::string unit = text.substr(i);
    auto startsWith = [&unit](const char* word) { return unit.rfind(word, 0) == 0; };
    if (startsWith("hour")) return count * ShopCatalogue::kSecondsPerHour;
    if (startsWith("minute")) return count * ShopCatalogue::kSecondsPerMinute;
    if (startsWith("second")) return count;
    return count * ShopCatalogue::kSecondsPerDay;
}

}  // namespace

ShopCatalogue ShopCatalogue::load(const std::string& dataDir, const std::string& defaultDir) {
    const std::string own = dataDir + "/" + kDataSubdirectory;
    // The skin file alone decides, and both files then come from the same directory: the two
    // directories are never mixed.
    if (fileExists(own + "/" + kSkinFile)) return loadFrom(own);
    return loadFrom(defaultDir);
}

ShopCatalogue ShopCatalogue::loadFrom(const std::string& dir) {
    ShopCatalogue catalogue;
    catalogue.readSkins(dir + "/" + kSkinFile);
    catalogue.readEffects(dir + "/" + kEffectFile);
    Log::info("shop: %zu articles for sale from %s", catalogue.size(), dir.c_str());
    return catalogue;
}

void ShopCatalogue::readSkins(const std::string& path) {
    rapidjson::Document doc;
    if (!readObject(path, doc) || !doc.HasMember("skins") || !doc["skins"].IsArray()) return;
    for (const auto& e : doc["skins"].GetArray()) {
        if (!e.IsObject() || !e.HasMember("id") || !e["id"].IsInt() || !e.HasMember("price") || !e["price"].IsInt())
            continue;
        // A price of 0 is accepted; only negative ones are skipped.
        if (e["price"].GetInt() < 0) continue;
        _articles.emplace(e["id"].GetInt(), Article{Kind::Skin, e["price"].GetInt(), 0});
    }
}

void ShopCatalogue::readEffects(const std::string& path) {
    rapidjson::Document doc;
    if (!readObject(path, doc) || !doc.HasMember("effects") || !doc["effects"].IsArray()) return;
    for (const auto& e : doc["effects"].GetArray()) {
        if (!e.IsObject() || !e.HasMember("id") || !e["id"].IsInt() || !e.HasMember("price") || !e["price"].IsInt())
            continue;
        if (e["price"].GetInt() < 0) continue;
        // A missing limitDays, one that is not a string, or one without a leading number gives 0,
        // which means bought for good.
        const int64_t term =
            e.HasMember("limitDays") && e["limitDays"].IsString() ? rentalSeconds(e["limitDays"].GetString()) : 0;
        // The first entry for an id wins, as in the game.
        _articles.emplace(e["id"].GetInt(), Article{Kind::Effect, e["price"].GetInt(), term});
    }
}

// The pointer leads into the catalogue's own map, so it must not outlive the catalogue.
const ShopCatalogue::Article* ShopCatalogue::find(int32_t articleId) const {
    auto it = _articles.find(articleId);
    return it == _articles.end() ? nullptr : &it->second;
}
