#include "update/PaxAssetsManager.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

using ErrorCode = PaxAssetsManagerDelegateProtocol::ErrorCode;

PaxAssetsManager* PaxAssetsManager::s_instance = nullptr;

namespace {

// The exact request headers the update servers have always been sent.
const char* const kRequestHeaders[] = {
    "Content-Type: application/x-www-form-urlencoded",
    "Connection: Keep-Alive",
    "User-Agent: Mozilla/5.0 Gecko/20100115 Firefox/3.6",
    "Accept-Language: zh-CN",
};
// An update is fetched over the web and nothing else: an address from the network must not read local
// files (file://) or reach other services through a redirect.
constexpr const char* kAllowedProtocols = "http,https";
constexpr long kHttpOk = 200;

// The download file and what the write callback needs to keep it a faithful copy of the remote file.
struct DownloadTarget {
    FILE* file;
    CURL* curl;
    double* resumeOffset;
    PaxAssetsManager* manager;
    bool checked = false;
};

size_t writeToFile(char* data, size_t size, size_t count, void* userData) {
    auto* target = static_cast<DownloadTarget*>(userData);
    if (!target->checked) {
        target->checked = true;
        long status = 0;
        curl_easy_getinfo(target->curl, CURLINFO_RESPONSE_CODE, &status);
        // A server that ignores the range sends the whole file again: start the file over instead of
        // appending a second copy after the part already there.
        if (status == kHttpOk && *target->resumeOffset > 0) {
            if (std::fflush(target->file) != 0 || ::ftruncate(::fileno(target->file), 0) != 0) return 0;
            *target->resumeOffset = 0;
        }
        // Before the first byte of the body: the progress starts from what was already on disk.
        curl_off_t expected = -1;
        curl_easy_getinfo(target->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
        if (expected > 0 && PaxassetsManagerProgressFunc(target->manager, expected, 0, 0, 0) != 0) return 0;
    }
    return std::fwrite(data, size, count, target->file);
}

bool hasZipSignature(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    unsigned char head[3] = {0, 0, 0};
    const size_t n = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    // Longer than 2 bytes, and "PK" in either case.
    return n > 2 && (head[0] == 'P' || head[0] == 'p') && (head[1] == 'K' || head[1] == 'k');
}

// A symbolic link stored by a Unix zip: its target would let later entries write outside the tree.
bool isSymlinkEntry(const unz_file_info& info) {
    constexpr unsigned long kUnixHost = 3;
    return (info.version >> 8) == kUnixHost && ((info.external_fa >> 16) & S_IFMT) == S_IFLNK;
}

// Creates every missing directory of path below root (root itself exists).
bool createParents(const std::string& root, const std::string& path) {
    for (size_t slash = path.find('/', root.size()); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        if (!PaxAssetsManager::createDirectory(path.substr(0, slash))) return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Helper

PaxAssetsManager::Helper::Helper(PaxAssetsManager* manager) : _manager(manager) {
    engine::Director::getInstance()->getScheduler()->scheduleUpdate(this, 0, false,
                                                                    [this](float dt) { update(dt); });
}

PaxAssetsManager::Helper::~Helper() { engine::Director::getInstance()->getScheduler()->unscheduleUpdate(this); }

void PaxAssetsManager::Helper::sendMessage(MessageType type, int value) {
    std::lock_guard<std::mutex> lock(_mutex);
    _messages.push_back(Message{type, value});
}

void PaxAssetsManager::Helper::update(float) {
    Message message{};
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_messages.empty()) return;
        message = _messages.front();
        _messages.pop_front();
    }
    PaxAssetsManagerDelegateProtocol* delegate = _manager->getDelegate();
    switch (message.type) {
        case kUpdateSucceed:
            handleUpdateSucceed();
            break;
        case kUncompress:
            if (delegate) delegate->onUnCompress();
            break;
        case kProgress:
            if (delegate) delegate->onProgress(message.value);
            break;
        case kError:
            if (delegate) delegate->onError(static_cast<ErrorCode>(message.value));
            break;
    }
}

void PaxAssetsManager::Helper::handleUpdateSucceed() {
    _manager->setSearchPath();
    const std::string path = _manager->downloadFilePath();
    if (_manager->isPackageMode()) {
        engine::log("apkfileName = %s", path.c_str());
    } else if (std::remove(path.c_str()) != 0) {
        engine::log("can not remove downloaded zip file %s", path.c_str());
    }
    if (PaxAssetsManagerDelegateProtocol* delegate = _manager->getDelegate()) delegate->onSuccess();
}

// ---------------------------------------------------------------------------------------------------------
// Manager

PaxAssetsManager::PaxAssetsManager(const std::string& packageUrl, const std::string& storagePath,
                                   PaxAssetsManagerDelegateProtocol* delegate)
    : _packageUrl(packageUrl), _delegate(delegate) {
    setStoragePath(storagePath);
    _helper = engine::RefPtr<Helper>(new Helper(this));
    _helper->release();  // the RefPtr holds the only reference
    s_instance = this;
}

PaxAssetsManager::~PaxAssetsManager() {
    _abort = true;
    if (_worker.joinable()) _worker.join();
    if (_curl) curl_easy_cleanup(static_cast<CURL*>(_curl));
    if (s_instance == this) s_instance = nullptr;
}

void PaxAssetsManager::setStoragePath(const std::string& path) {
    _storagePath = path;
    if (!_storagePath.empty() && _storagePath.back() != '/') _storagePath += '/';
}

std::string PaxAssetsManager::downloadFilePath() const {
    return _storagePath + (_packageMode ? _apkFileName : _zipFileName);
}

void PaxAssetsManager::update() {
    if (_workerRunning) return;
    if (_worker.joinable()) _worker.join();  // a finished worker
    if (_curl) curl_easy_cleanup(static_cast<CURL*>(_curl));
    _curl = curl_easy_init();
    if (_packageUrl.empty() ||
        (_packageUrl.find(".zip") == std::string::npos && _packageUrl.find(".apk") == std::string::npos)) {
        engine::log("no version file url, or no package url, or the package is not a zip file");
        return;
    }
    _packageMode = _packageUrl.find(".apk") != std::string::npos;
    _soFound = false;
    _percent = -1;
    _workerRunning = true;
    _worker = std::thread([this] { PaxassetsManagerDownloadAndUncompress(this); });
}

void* PaxassetsManagerDownloadAndUncompress(void* data) {
    auto* self = static_cast<PaxAssetsManager*>(data);
    using Helper = PaxAssetsManager::Helper;
    if (self->downLoad() != 0) {
        self->_helper->sendMessage(Helper::kUncompress);
        if (self->_packageMode) {
            self->_helper->sendMessage(Helper::kUpdateSucceed);
        } else {
            ErrorCode code = ErrorCode::kUncompress;
            if (self->uncompress(code)) {
                self->_helper->sendMessage(Helper::kUpdateSucceed);
            } else {
                self->_helper->sendMessage(Helper::kError, code);
                self->clearTempFile();
            }
        }
    }
    self->_workerRunning = false;
    return nullptr;
}

int PaxassetsManagerProgressFunc(void* data, long long expected, long long received, long long, long long) {
    auto* self = static_cast<PaxAssetsManager*>(data);
    if (self->_abort) return 1;
    // Until the server has said how long the body is there is nothing to relate the bytes to.
    if (expected <= 0) return 0;
    const double whole = static_cast<double>(expected) + self->_downloadedSize;
    const double have = static_cast<double>(received) + self->_downloadedSize;
    const int percent = static_cast<int>(have / whole * 100);
    if (percent != self->_percent) {
        self->_percent = percent;
        self->_helper->sendMessage(PaxAssetsManager::Helper::kProgress, static_cast<int>(have));
        engine::log("downloading... %d%%", percent);
    }
    return 0;
}

void PaxAssetsManager::reportError(ErrorCode code) { _helper->sendMessage(Helper::kError, code); }

int PaxAssetsManager::downLoad() {
    const std::string path = downloadFilePath();
    FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) {
        engine::log("can not create file %s", path.c_str());
        reportError(ErrorCode::kCreateFile);
        return 0;
    }
    CURL* curl = static_cast<CURL*>(_curl);
    curl_slist* headers = nullptr;
    for (const char* header : kRequestHeaders) headers = curl_slist_append(headers, header);

    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    engine::log("downLoad -- locate file = %s, %lu", path.c_str(), static_cast<unsigned long>(size));
    _downloadedSize = 0;
    if (size > 0) {
        if (static_cast<long long>(size) >= static_cast<long long>(_totalSize) * kBytesPerSizeUnit) {
            std::fclose(file);
            curl_slist_free_all(headers);
            _downloadedSize = static_cast<double>(size);
            return 2;
        }
        char range[64];
        std::snprintf(range, sizeof range, "Range: bytes=%lu-", static_cast<unsigned long>(size));
        headers = curl_slist_append(headers, range);
        _downloadedSize = static_cast<double>(size);
    }

    DownloadTarget target{file, curl, &_downloadedSize, this};
    curl_easy_setopt(curl, CURLOPT_URL, _packageUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &target);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, PaxassetsManagerProgressFunc);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // An error page (404, 416, 500 ...) is not part of the file.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    const CURLcode result = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    const bool closed = std::fclose(file) == 0;
    if (result != CURLE_OK || !closed) {
        engine::log("error when download package");
        // Only a part worth resuming stays; a file nothing was written to goes.
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && info.st_size == 0) std::remove(path.c_str());
        reportError(ErrorCode::kNetwork);
        return 0;
    }
    engine::log("succeed downloading package %s", _packageUrl.c_str());
    return 1;
}

bool PaxAssetsManager::isUnsafeEntryName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return true;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

bool PaxAssetsManager::uncompress(ErrorCode& code) {
    const std::string zipPath = _storagePath + _zipFileName;
    if (!hasZipSignature(zipPath)) {
        engine::log("downloaded a error zip ");
        code = ErrorCode::kNotZip;
        return false;
    }
    unzFile zip = unzOpen(zipPath.c_str());
    if (!zip) {
        engine::log("can not open downloaded zip file %s", zipPath.c_str());
        code = ErrorCode::kOpenZip;
        return false;
    }
    unz_global_info global{};
    if (unzGetGlobalInfo(zip, &global) != UNZ_OK) {
        engine::log("can not read file global info of %s", zipPath.c_str());
        unzClose(zip);
        code = ErrorCode::kGlobalInfo;
        return false;
    }
    engine::log("start uncompressing");
    std::vector<char> buffer(kCopyBlock);
    auto fail = [&](ErrorCode error) {
        unzClose(zip);
        code = error;
        return false;
    };
    for (uLong i = 0; i < global.number_entry; ++i) {
        if (_abort) return fail(ErrorCode::kUncompress);
        unz_file_info info{};
        char name[kMaxEntryName + 1] = {0};
        if (unzGetCurrentFileInfo(zip, &info, name, kMaxEntryName, nullptr, 0, nullptr, 0) != UNZ_OK) {
            engine::log("can not read file info");
            return fail(ErrorCode::kEntryInfo);
        }
        const std::string entry(name);
        const std::string fullPath = _storagePath + entry;
        if (fullPath.find(_soTypeName) != std::string::npos && !_soTypeName.empty()) _soFound = true;
        if (isUnsafeEntryName(entry) || isSymlinkEntry(info)) {
            engine::log("skipping the archive entry %s, which would leave the update directory", entry.c_str());
        } else if (entry.back() == '/') {
            if (!createParents(_storagePath, fullPath) || !createDirectory(fullPath)) {
                engine::log("can not create directory %s", fullPath.c_str());
                return fail(ErrorCode::kCreateDirectory);
            }
        } else {
            // Archives made without directory entries still unpack into their folders.
            if (!createParents(_storagePath, fullPath)) {
                engine::log("can not create directory %s", fullPath.c_str());
                return fail(ErrorCode::kCreateDirectory);
            }
            if (unzOpenCurrentFile(zip) != UNZ_OK) {
                engine::log("can not open file %s", entry.c_str());
                return fail(ErrorCode::kUncompress);
            }
            // Never through a link left in the tree: the file itself is replaced.
            const int fd = ::open(fullPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
            FILE* out = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
            if (!out) {
                if (fd >= 0) ::close(fd);
                engine::log("can not open destination file %s", fullPath.c_str());
                unzCloseCurrentFile(zip);
                return fail(ErrorCode::kUncompress);
            }
            int read = 0;
            bool written = true;
            while ((read = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
                if (std::fwrite(buffer.data(), 1, static_cast<size_t>(read), out) != static_cast<size_t>(read)) {
                    written = false;
                    break;
                }
            }
            const bool closed = std::fclose(out) == 0;
            const int crc = unzCloseCurrentFile(zip);  // UNZ_CRCERROR for a damaged entry
            if (read < 0 || !written || !closed || crc != UNZ_OK) {
                engine::log("can not read zip file %s, error code is %d", entry.c_str(), read < 0 ? read : crc);
                return fail(ErrorCode::kUncompress);
            }
        }
        if (i + 1 < global.number_entry && unzGoToNextFile(zip) != UNZ_OK) {
            engine::log("can not read next file");
            return fail(ErrorCode::kUncompress);
        }
    }
    engine::log("end uncompressing");
    unzClose(zip);
    return true;
}

void PaxAssetsManager::setSearchPath() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    paths.erase(std::remove(paths.begin(), paths.end(), _storagePath), paths.end());
    paths.insert(paths.begin(), _storagePath);
    files->setSearchPaths(paths);
}

void PaxAssetsManager::clearTempFile() { std::remove(downloadFilePath().c_str()); }

bool PaxAssetsManager::createDirectory(const std::string& path) {
    std::string target = path;
    while (target.size() > 1 && target.back() == '/') target.pop_back();
    if (::mkdir(target.c_str(), 0755) == 0) return true;
    struct stat info {};
    return errno == EEXIST && ::stat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
