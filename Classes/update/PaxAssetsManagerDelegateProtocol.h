// What the updater reports to the screen that started it. Every call arrives on the main thread, one per
// frame at most, in the order the worker produced them.
#pragma once

class PaxAssetsManagerDelegateProtocol {
public:
    // The codes shown to the player after the update-failed text. There is no code 3.
    enum ErrorCode {
        kCreateFile = 1,       // the local download file cannot be created or opened
        kNetwork = 2,          // the transfer failed
        kNotZip = 4,           // the download is 2 bytes or shorter, or does not start with "PK"
        kOpenZip = 5,          // the archive cannot be opened
        kGlobalInfo = 6,       // the archive's global information cannot be read
        kEntryInfo = 7,        // an entry's information cannot be read
        kCreateDirectory = 8,  // a directory cannot be created
        kUncompress = 9,       // an entry cannot be opened, written or read, or the next one reached
    };

    virtual ~PaxAssetsManagerDelegateProtocol() = default;
    virtual void onError(ErrorCode) {}
    // Bytes on disk so far, the part downloaded by an earlier start included.
    virtual void onProgress(int) {}
    virtual void onSuccess() {}
    // The download is complete; unpacking starts.
    virtual void onUnCompress() {}
};
