// The updater's worker: downloads a resource archive or an installation package over HTTP(S) into the
// storage directory, resuming a partial file with a byte range, and unpacks an archive there. The download
// and the unpacking run on a thread of their own; everything they report travels to the main thread
// through the Helper's message list and reaches the delegate there, one message per frame.
//
// Sizes: the total size handed in (RspVersion.size) is in KiB, like every size of the version answer; the
// file on disk is counted in bytes and compared with total size x 1024.
#pragma once

#include <atomic>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "engine/base/Ref.h"
#include "update/PaxAssetsManagerDelegateProtocol.h"

class PaxAssetsManager;

// The worker thread's body: download, then unpack an archive; the marker is cleared at the end.
void* PaxassetsManagerDownloadAndUncompress(void* manager);
// The transfer's progress callback (worker thread): sends the byte count whenever the percentage changes.
int PaxassetsManagerProgressFunc(void* manager, long long expected, long long received, long long, long long);

class PaxAssetsManager {
public:
    static constexpr int kBytesPerSizeUnit = 1024;
    static constexpr size_t kCopyBlock = 8192;
    static constexpr int kMaxEntryName = 512;
    static constexpr long kConnectTimeoutSeconds = 60;
    // A transfer slower than 1 byte per second for 5 seconds is given up (and resumed by the next start).
    static constexpr long kLowSpeedBytes = 1;
    static constexpr long kLowSpeedSeconds = 5;

    // The message pump: filled by the worker under its mutex, drained by the main thread at most one
    // message per frame (scheduler priority 0).
    class Helper : public engine::Ref {
    public:
        enum MessageType { kUpdateSucceed = 0, kUncompress = 1, kProgress = 2, kError = 3 };
        struct Message {
            MessageType type;
            int value;  // the byte count of kProgress, the error code of kError
        };

        explicit Helper(PaxAssetsManager* manager);
        ~Helper() override;
        void sendMessage(MessageType type, int value = 0);
        // One frame's delivery.
        void update(float dt);

    private:
        void handleUpdateSucceed();

        PaxAssetsManager* _manager;
        std::mutex _mutex;
        std::list<Message> _messages;
    };

    PaxAssetsManager(const std::string& packageUrl, const std::string& storagePath,
                     PaxAssetsManagerDelegateProtocol* delegate);
    // Stops a running transfer and waits for the worker: the pump and the fields it writes must outlive it.
    ~PaxAssetsManager();
    PaxAssetsManager(const PaxAssetsManager&) = delete;
    PaxAssetsManager& operator=(const PaxAssetsManager&) = delete;

    // The one manager of the process, or null; a second manager may not be made while it lives.
    static PaxAssetsManager* getInstance() { return s_instance; }

    // Starts the worker; nothing while one runs, or when the address is neither a ".zip" nor an ".apk".
    void update();
    bool isRunning() const { return _workerRunning.load(); }

    void setZipFileName(const std::string& name) { _zipFileName = name; }
    void setApkFileName(const std::string& name) { _apkFileName = name; }
    void setSoTypeName(const std::string& marker) { _soTypeName = marker; }
    void setTotalSize(int sizeInKiB) { _totalSize = sizeInKiB; }
    void setPackageUrl(const std::string& url) { _packageUrl = url; }
    // The directory the download and the unpacked tree go to; a "/" is appended when missing.
    void setStoragePath(const std::string& path);
    void setDelegate(PaxAssetsManagerDelegateProtocol* delegate) { _delegate = delegate; }
    // Puts the storage directory in front of the engine's file search paths.
    void setSearchPath();
    // Deletes the current download file (the package file in package mode, else the archive).
    void clearTempFile();
    // One directory; an existing one counts as success.
    static bool createDirectory(const std::string& path);

    const std::string& getStoragePath() const { return _storagePath; }
    PaxAssetsManagerDelegateProtocol* getDelegate() const { return _delegate; }
    bool isPackageMode() const { return _packageMode; }
    bool nativeLibrariesFound() const { return _soFound; }
    std::string downloadFilePath() const;
    // An archive entry that would land outside the storage directory: an absolute name or a ".." part.
    static bool isUnsafeEntryName(const std::string& name);

private:
    friend void* PaxassetsManagerDownloadAndUncompress(void* manager);
    friend int PaxassetsManagerProgressFunc(void* manager, long long expected, long long received, long long,
                                            long long);
    // 0 after a reported error, 1 after a transfer, 2 when the file was already complete.
    int downLoad();
    bool uncompress(PaxAssetsManagerDelegateProtocol::ErrorCode& code);
    void reportError(PaxAssetsManagerDelegateProtocol::ErrorCode code);

    static PaxAssetsManager* s_instance;

    std::string _storagePath;
    std::string _packageUrl;
    void* _curl = nullptr;  // the transfer handle of the current transfer
    engine::RefPtr<Helper> _helper;
    std::thread _worker;
    std::atomic<bool> _workerRunning{false};
    std::atomic<bool> _abort{false};  // set by the destructor: the transfer and the unpacking stop early
    PaxAssetsManagerDelegateProtocol* _delegate;
    std::string _zipFileName;
    std::string _apkFileName;
    std::string _soTypeName;
    bool _packageMode = false;
    bool _soFound = false;
    double _downloadedSize = 0;  // bytes already on disk when the transfer started
    int _percent = -1;
    int _totalSize = 0;          // KiB
};
