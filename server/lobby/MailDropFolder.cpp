/*
 * Turns JSON files dropped into a folder into mails. Each collection lists the candidate files,
 * sorts them by path, then takes, reads, parses and sends them one at a time through the caller's
 * function. A file's name carries its state: it is renamed when taken and again when it has been
 * sent or rejected, so a finished file no longer matches the listing. Paths whose rename failed
 * are remembered in the object and passed over from then on.
 */
#include "lobby/MailDropFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <rapidjson/document.h>

#include "Log.h"

namespace fs = std::filesystem;

namespace {

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool accountId(const rapidjson::Value& v, int32_t& out) {
    // Zero, negative numbers, fractions and values beyond 32 bits are all refused, and the output
    // is left untouched.
    if (!v.IsInt() || v.GetInt() <= 0) return false;
    out = v.GetInt();
    return true;
}

}  // namespace

bool MailDropFolder::parse(const std::string& text, OperatorMail& out, std::string& error) {
    rapidjson::Document doc;
    if (doc.Parse(text.c_str(), text.size()).HasParseError() || !doc.IsObject()) {
        error = "not a JSON object";
        return false;
    }
    // Clears whatever the caller's object held, since the recipients below are appended. After a
    // failure it may be partly filled, so it should be used only when the result is true.
    out = OperatorMail{};
    auto to = doc.FindMember("to");
    if (to == doc.MemberEnd()) {
        error = "no \"to\"";
        return false;
    }
    if (to->value.IsString() && std::string(to->value.GetString()) == "all") {
        out.everyone = true;
    } else if (to->value.IsArray()) {
        for (const rapidjson::Value& id : to->value.GetArray()) {
            int32_t userId = 0;
            if (!accountId(id, userId)) {
                error = "\"to\" holds something that is not an account id";
                return false;
            }
            out.to.push_back(userId);
        }
    } else {
        int32_t userId = 0;
        if (!accountId(to->value, userId)) {
            error = "\"to\" is neither an account id, a list of them nor \"all\"";
            return false;
        }
        out.to.push_back(userId);
    }
    auto title = doc.FindMember("title");
    auto body = doc.FindMember("text");
    if (title == doc.MemberEnd() || !title->value.IsString() || body == doc.MemberEnd() || !body->value.IsString()) {
        error = "\"title\" and \"text\" must be texts";
        return false;
    }
    // Copied with the explicit length, because a JSON string may contain a zero character that
    // would cut off a plain C string copy.
    out.draft.title.assign(title->value.GetString(), title->value.GetStringLength());
    out.draft.value.assign(body->value.GetString(), body->value.GetStringLength());
    auto gold = doc.FindMember("gold");
    if (gold != doc.MemberEnd()) {
        if (!gold->value.IsInt() || gold->value.GetInt() < 0) {
            error = "\"gold\" must be a whole number of at least 0";
            return false;
        }
        out.draft.gold = gold->value.GetInt();
    }
    // The type follows from the gold and is not read from the file: 50 gold makes a gold mail,
    // while 0 or no gold field gives type 0.
    out.draft.type = out.draft.gold > 0 ? SocialStore::kGoldMailType : 0;
    return true;
}

int MailDropFolder::collect(const Send& send) {
    std::error_code ec;
    // A folder that does not exist is no error; there is simply nothing to send.
    if (!fs::is_directory(_folder, ec)) return 0;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(_folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && endsWith(it->path().filename().string(), kSuffix) &&
            !_handled.count(it->path().string()))
            files.push_back(it->path());
    }
    // Directory iteration has no defined order, so sorting makes the sending order follow the file
    // names.
    std::sort(files.begin(), files.end());
    int sent = 0;
    for (const fs::path& file : files) {
        // Taken by a rename first: of several lobbies watching one folder, only the one whose rename
        // succeeds sends the mail. A lobby that dies before it is done leaves the ".taken" file, unsent.
        const fs::path taken = file.string() + kTakenSuffix;
        fs::rename(file, taken, ec);
        if (ec) {
            // Gone: another lobby took it. Anything else is worth a line, once.
            if (ec != std::errc::no_such_file_or_directory) {
                Log::error("mailbox: %s could not be taken: %s", file.filename().c_str(), ec.message().c_str());
                _handled.insert(file.string());
            }
            ec.clear();
            continue;
        }
        std::string text;
        std::string error;
        OperatorMail mail;
        std::ifstream in(taken, std::ios::binary);
        // One byte more than the limit is asked for, so a file that is too large shows itself by
        // filling the extra byte, without being read to its end.
        text.resize(kMaxFileBytes + 1);
        in.read(&text[0], static_cast<std::streamsize>(text.size()));
        // Shrinks the buffer to what was really read. A file that could not be opened gives an
        // empty text, which the parser then rejects.
        text.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
        in.close();
        bool good = text.size() <= kMaxFileBytes;
        if (!good) error = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
        // The size, the parse and the send are tried in that order, each only if the one before
        // succeeded, so error keeps the first reason.
        good = good && parse(text, mail, error);
        if (good && !send(mail)) {
            good = false;
            error = "an account is unknown, the mail is out of bounds or the store failed";
        }
        // The ending is added to the original name, not to the taken one, so the intermediate
        // suffix disappears.
        const std::string target = file.string() + (good ? kSentSuffix : kBadSuffix);
        fs::rename(taken, target, ec);
        if (good) {
            ++sent;
            Log::info("mailbox: %s sent", file.filename().c_str());
        } else {
            Log::warn("mailbox: %s not sent: %s", file.filename().c_str(), error.c_str());
        }
        if (ec) {
            Log::error("mailbox: %s could not be renamed: %s", file.filename().c_str(), ec.message().c_str());
            _handled.insert(file.string());
        }
    }
    return sent;
}
