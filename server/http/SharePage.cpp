/*
 * Builds the share page for one player, or an error page with its HTTP status. render checks the
 * query first, then reads the player's card from the store under a lock, and composes the HTML
 * after the lock is released. The picture is read from disk and embedded as base64, so the page
 * needs no second request. Text from outside goes through escape before it enters the HTML.
 */
#include "http/SharePage.h"

#include <openssl/evp.h>

#include <fstream>
#include <limits>

namespace {

std::string readFile(const std::string& path, size_t maxBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    // Asks for one byte more than allowed, so an oversized file shows itself without being read
    // whole: with a limit of 1048576, a file of exactly that size is returned and a longer one
    // gives an empty string.
    std::string bytes(maxBytes + 1, '\0');
    in.read(&bytes[0], static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer ends the read in a failed state, yet gcount still tells how
    // many bytes arrived.
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes.size() > maxBytes ? std::string() : bytes;
}

std::string base64(const std::string& bytes) {
    // Four characters for every three bytes begun, plus the terminating zero that EVP_EncodeBlock
    // writes. Four bytes need 9; the call returns 8, and the resize drops the zero.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

constexpr const char* kHead =
    "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
constexpr const char* kStyle =
    "<style>body{font-family:sans-serif;background:#eef7f1;color:#333;text-align:center;margin:2em}"
    "h1{color:#4fbe80}img{width:160px;height:160px}.best{font-size:1.4em}</style>\n";

}  // namespace

SharePage::SharePage(std::unique_ptr<SocialStore> store, std::string dataCatalogueDir, std::string defaultDir)
    : _store(std::move(store)), _dataCatalogueDir(std::move(dataCatalogueDir)), _defaultDir(std::move(defaultDir)) {}

// Works byte by byte; UTF-8 sequences pass unchanged, since their bytes never equal one of the
// five characters. Apply it once per text, because a second pass would escape the ampersands of
// the first.
std::string SharePage::escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

bool SharePage::parseUid(const std::string& text, int32_t& out) {
    // Ten digits at most keep value far below the int64_t limit, so the range test can wait until
    // after the loop: 2147483647 passes, 2147483648 does not. Leading zeros are accepted, and out
    // is written only on success.
    if (text.empty() || text.size() > 10) return false;
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value <= 0 || value > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(value);
    return true;
}

SharePage::Page SharePage::errorPage(int status, const std::string& message) {
    Page page;
    page.status = status;
    page.html = std::string(kHead) + "<title>" + std::to_string(status) + "</title>\n" + kStyle +
                "</head>\n<body>\n<h1>" + std::to_string(status) + "</h1>\n<p>" + escape(message) +
                "</p>\n</body>\n</html>\n";
    return page;
}

std::string SharePage::pictureDataUri(int32_t skin) const {
    const std::string name = std::string("/") + kPictureFolder + "/" + std::to_string(skin) + ".png";
    // A picture that is missing, empty or too large in the data catalogue falls back to the
    // default one. If that fails too, the result is empty and render leaves the image out.
    std::string bytes = _dataCatalogueDir.empty() ? std::string() : readFile(_dataCatalogueDir + name, kMaxPictureBytes);
    if (bytes.empty()) bytes = readFile(_defaultDir + name, kMaxPictureBytes);
    return bytes.empty() ? std::string() : "data:image/png;base64," + base64(bytes);
}

SharePage::Page SharePage::render(const std::string* appId, const std::string* uid) {
    if (!appId || *appId != kAppId) return errorPage(400, "This link is not a player's page.");
    int32_t userId = 0;
    if (!uid || !parseUid(*uid, userId)) return errorPage(400, "This link names no player.");
    std::optional<SocialStore::ShareCard> card;
    {
        // Held for the store call alone: the card is a local value, so reading and encoding the
        // picture doesn't keep other requests waiting. With no store at all, the player counts as
        // unknown.
        std::lock_guard<std::mutex> lock(_storeLock);
        if (_store) card = _store->shareCard(userId);
    }
    if (!card) return errorPage(404, "No such player.");
    // Escaped once here, then used in the title, the heading and the quoted alt attribute.
    const std::string name = escape(card->nickname);
    const std::string picture = pictureDataUri(card->skin);
    Page page;
    page.html = std::string(kHead) + "<title>" + name + "</title>\n" + kStyle + "</head>\n<body>\n<h1>" + name +
                "</h1>\n";
    if (!picture.empty()) page.html += "<img src=\"" + picture + "\" alt=\"" + name + "\">\n";
    page.html += "<p class=\"best\">Best length: " + std::to_string(card->bestMass) + "</p>\n</body>\n</html>\n";
    return page;
}
