// The version check of the start screen. Added to the start screen each time the lobby connection opens,
// it asks the server whether the package and the resources are current and acts on the answer: nothing to
// do (the final progress run), a new package (downloaded, then handed to the installer), or a new resource
// archive (downloaded and unpacked into a directory of its own that is searched before the built-in
// assets). It shows progress and errors on the start screen's label and bar. It must be a child of UI_Start.
//
// RspVersion.size is in KiB: the progress shown is bytes x 100 / 1024 / size, and a partial file is
// complete once it holds size x 1024 bytes.
#pragma once

#include <memory>
#include <string>

#include "engine/scene/LayerColor.h"
#include "update/PaxAssetsManager.h"
#include "update/PaxAssetsManagerDelegateProtocol.h"

namespace google {
namespace protobuf {
class Message;
}
}  // namespace google

class UI_Start;

class UpdataLayer : public engine::LayerColor, public PaxAssetsManagerDelegateProtocol {
public:
    static constexpr unsigned short kRspVersionCommand = 42;
    static constexpr const char* kResVersionKey = "current-version";
    static constexpr int kDefaultResVersion = 1003;
    static constexpr int kPlatformId = 1;
    static constexpr int kDeviceTextLength = 128;
    static constexpr const char* kPackageFolder = "/apkupdata";
    static constexpr const char* kZipFileName = "test.zip";
    static constexpr const char* kApkFileName = "test.apk";
    static constexpr const char* kSoTypeName = ".so";
    // Results of the version answer.
    static constexpr int kUpToDate = 0;
    static constexpr int kNewPackage = 1;
    static constexpr int kNewResources = 2;
    // Common texts: downloading, unpacking, failed (+ code), installing, restarting, done, updating.
    static constexpr int kDownloadingText = 149;
    static constexpr int kUnpackingText = 150;
    static constexpr int kFailedText = 151;
    static constexpr int kInstallingText = 152;
    static constexpr int kRestartingText = 153;
    static constexpr int kDoneText = 154;
    static constexpr int kUpdatingText = 155;
    // The final progress run: every 0.1 s, 15 calls in all.
    static constexpr float kFinalRunInterval = 0.1f;
    static constexpr unsigned int kFinalRunRepeats = 14;

    static UpdataLayer* create();
    ~UpdataLayer() override;

    // Sends ReqVersion with the package version, the stored resource version, channel, IMEI and IMSI.
    void createCheckUpdata();
    // The download directory: the external storage root + "/apkupdata" for a package (empty when there is
    // no external storage), the writable directory + the package version for resources.
    void initDownloadDir(bool packageMode);
    // The process's one manager, made on first use when the address and the directory are known; a layer
    // added by a later reconnect takes the running one over as its delegate. The layer the manager reports
    // to deletes it when it goes (after the worker has stopped). Null when none can be made.
    PaxAssetsManager* getAssetManager();
    void rspVersion(unsigned short id, google::protobuf::Message* message);

    void onError(ErrorCode code) override;
    void onProgress(int bytes) override;
    void onSuccess() override;
    void onUnCompress() override;

    const std::string& getDownloadDir() const { return _downloadDir; }
    const std::string& getInfo() const { return _info; }

private:
    UpdataLayer();
    bool initItem();
    UI_Start* startScreen() const;
    // Schedules the start screen's final run, then removes this layer.
    void finish();
    // The answer's resource version becomes this client's only once it is in place (up to date, or the
    // update done): stored before, a cut download would count as current at the next start, which would
    // then neither resume it nor use it.
    void storeResVersion();
    static std::string text(int n);

    std::string _downloadDir;
    std::string _packageUrl;
    std::string _info;
    int _result = -1;
    int _totalSize = 0;  // KiB
    int _resVersion = 0;  // RspVersion.resver; 0 when absent
};
