// The share web page, "/dizad?appid=6701&uid=N" on the HTTP side: the player's nickname, best length (the
// best mass of any finished match, which the game shows as the length) and the picture of the worn skin,
// in one self-contained HTML page. Everything taken from the store is HTML-escaped; a uid that is not a
// plain account id is a 400 page, an unknown account a 404 page. Called from the HTTP pool's threads: the
// store (a connection of its own) is used by one request at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "store/SocialStore.h"

class SharePage {
public:
    static constexpr const char* kPath = "/dizad";
    static constexpr const char* kAppId = "6701";
    // The skin pictures, inside a catalogue directory.
    static constexpr const char* kPictureFolder = "account";
    static constexpr size_t kMaxPictureBytes = 1 << 20;

    struct Page {
        int status = 200;
        std::string html;
    };

    // Skin pictures come from dataDir's catalogue directory when it has them, else from defaultDir.
    SharePage(std::unique_ptr<SocialStore> store, std::string dataCatalogueDir, std::string defaultDir);

    // The page for the query's values (null when the query lacks one).
    Page render(const std::string* appId, const std::string* uid);

    // Text made safe for HTML element content and quoted attribute values.
    static std::string escape(const std::string& text);
    // A uid as the page takes it: 1 to 10 decimal digits naming a positive 32-bit id.
    static bool parseUid(const std::string& text, int32_t& out);

private:
    std::string pictureDataUri(int32_t skin) const;
    static Page errorPage(int status, const std::string& message);

    std::unique_ptr<SocialStore> _store;
    std::mutex _storeLock;
    std::string _dataCatalogueDir;
    std::string _defaultDir;
};
