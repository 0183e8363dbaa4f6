// The operator's way to send mail: a JSON file dropped into the data directory's "mailbox/" folder, e.g.
//   {"to": 100001, "title": "Sorry", "text": "The server was down an hour.", "gold": 100}
// where "to" is an account id, a list of them or "all", and "gold" (optional, default 0) makes it a gold
// mail. The lobby looks every few seconds; a file it sent is renamed "*.sent", one it cannot read or
// send "*.bad" (with the reason in the log); while it is being sent it is "*.taken", so that of several
// lobbies watching the folder only one sends it. Write the file under another name and rename it into
// place, so that the lobby never reads half of it.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "store/SocialStore.h"

class MailDropFolder {
public:
    static constexpr const char* kFolderName = "mailbox";
    static constexpr const char* kSuffix = ".json";
    static constexpr const char* kSentSuffix = ".sent";
    static constexpr const char* kBadSuffix = ".bad";
    // While one lobby sends it (several lobbies may watch one folder).
    static constexpr const char* kTakenSuffix = ".taken";
    // A mail file is a few hundred bytes; one past this is not read.
    static constexpr size_t kMaxFileBytes = 64 * 1024;

    struct OperatorMail {
        bool everyone = false;
        std::vector<int32_t> to;
        SocialStore::MailDraft draft;
    };
    // Sends one mail; false when it could not be sent.
    using Send = std::function<bool(const OperatorMail&)>;

    explicit MailDropFolder(std::string folder) : _folder(std::move(folder)) {}

    // Sends every waiting file's mail, oldest name first; the number of mails sent.
    int collect(const Send& send);
    // Reads one file's text; false with the reason in error.
    static bool parse(const std::string& text, OperatorMail& out, std::string& error);

private:
    std::string _folder;
    // Files handled whose renaming failed: never read twice, so a mail never goes out twice.
    std::set<std::string> _handled;
};
