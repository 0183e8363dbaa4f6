#include "update/UpdataLayer.h"

#include <cinttypes>
#include <new>

#include "UI/UI_Start.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/Director.h"
#include "msg_snakesgame.pb.h"
#include "net/SnakeManager.h"
#include "platform/AccountLogin.h"
#include "platform/CommStr.h"
#include "platform/PhoneUtils.h"

namespace {
// The layer whose handler of the version answer is installed: a layer that goes removes the handler only
// while it is its own, not the one a later layer installed over it.
UpdataLayer* s_handlerOwner = nullptr;
}  // namespace

UpdataLayer* UpdataLayer::create() {
    auto* layer = new (std::nothrow) UpdataLayer();
    if (layer && layer->initItem()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

UpdataLayer::UpdataLayer() {
    s_handlerOwner = this;
    SnakeManager::getInstance()->regMsgHandler(
        kRspVersionCommand, [this](unsigned short id, google::protobuf::Message* message) { rspVersion(id, message); });
}

UpdataLayer::~UpdataLayer() {
    PaxAssetsManager* manager = PaxAssetsManager::getInstance();
    if (manager && manager->getDelegate() == this) delete manager;
    if (s_handlerOwner == this) {
        SnakeManager::getInstance()->unregMsgHandler(kRspVersionCommand);
        s_handlerOwner = nullptr;
    }
}

bool UpdataLayer::initItem() {
    if (!engine::LayerColor::init(engine::Color4B(0, 0, 0, 0))) return false;
    setContentSize(engine::Director::getInstance()->getWinSize());
    createCheckUpdata();
    return true;
}

std::string UpdataLayer::text(int n) { return CommStr::getCommStr()->getStr(n, CommStr::kSettingTable); }

UI_Start* UpdataLayer::startScreen() const { return dynamic_cast<UI_Start*>(getParent()); }

void UpdataLayer::createCheckUpdata() {
    const int apkVer = PhoneUtils::getApkVersion();
    const int resVer = engine::KeyValueStore::getInstance()->getIntegerForKey(kResVersionKey, kDefaultResVersion);
    char channel[kDeviceTextLength] = {0};
    char imei[kDeviceTextLength] = {0};
    char imsi[kDeviceTextLength] = {0};
    PhoneUtils::getChannel(channel, kDeviceTextLength);
    PhoneUtils::getImei(imei, kDeviceTextLength);
    PhoneUtils::getImsi(imsi, kDeviceTextLength);
    SnakeManager::getInstance()->reqVersion(apkVer, resVer, channel, kPlatformId, imei, imsi);
}

void UpdataLayer::initDownloadDir(bool packageMode) {
    if (packageMode) {
        char root[kDeviceTextLength] = {0};
        PhoneUtils::getSDPath(root, kDeviceTextLength);
        _downloadDir = root[0] ? std::string(root) + kPackageFolder : std::string();
    } else {
        _downloadDir = engine::FileUtils::getInstance()->getWritablePath() + std::to_string(PhoneUtils::getApkVersion());
    }
    if (!_downloadDir.empty() && !PaxAssetsManager::createDirectory(_downloadDir))
        engine::log("can not create directory %s", _downloadDir.c_str());
}

PaxAssetsManager* UpdataLayer::getAssetManager() {
    PaxAssetsManager* manager = PaxAssetsManager::getInstance();
    if (manager) {
        manager->setDelegate(this);
        return manager;
    }
    if (_packageUrl.empty() || _downloadDir.empty()) return nullptr;
    return new PaxAssetsManager(_packageUrl, _downloadDir, this);
}

void UpdataLayer::rspVersion(unsigned short, google::protobuf::Message* message) {
    auto* answer = dynamic_cast<Snake::RspVersion*>(message);
    if (!answer) return;
    _resVersion = answer->has_resver() ? answer->resver() : 0;
    _result = answer->result();
    _totalSize = answer->size();
    _packageUrl = answer->url();
    engine::log("mResult = %d, mSize = %d, mResverUrl =%s,rspMsg->resver()= %d", _result, _totalSize,
                _packageUrl.c_str(), answer->resver());
    if (_result == kUpToDate) {
        engine::log("don't need to update");
        storeResVersion();
        initDownloadDir(true);
        if (!_downloadDir.empty()) PhoneUtils::deleteDirectory(_downloadDir);
        finish();
        return;
    }
    _info = text(kUpdatingText);
    if (UI_Start* start = startScreen()) start->setUpdateInfo(_info);
    if (_result == kNewPackage) {
        engine::log("find new apk to download!");
        initDownloadDir(true);
        const std::string apk = _downloadDir + "/" + kApkFileName;
        if (!_downloadDir.empty() && engine::FileUtils::getInstance()->isFileExist(apk)) {
            engine::log("find apk has already downloaded");
            PhoneUtils::installApk(apk);
            return;
        }
    } else if (_result == kNewResources) {
        engine::log("find new res to download!");
        initDownloadDir(false);
    } else {
        return;  // no directory for an answer this client does not know
    }
    if (PaxAssetsManager* manager = getAssetManager()) {
        manager->setZipFileName(kZipFileName);
        manager->setApkFileName(kApkFileName);
        manager->setTotalSize(_totalSize);
        manager->setSoTypeName(kSoTypeName);
        manager->update();
    }
}

void UpdataLayer::onUnCompress() {
    engine::log("onUnCompress");
    _info = text(kUnpackingText);
    if (UI_Start* start = startScreen()) start->setUpdateInfo(_info);
}

void UpdataLayer::onProgress(int bytes) {
    _info = text(kDownloadingText);
    engine::log("mInfo = %s", _info.c_str());
    // The size is in KiB; 64 bits, since bytes x 100 passes 2^31 at 21 MB.
    const int64_t percent = _totalSize > 0 ? static_cast<int64_t>(bytes) * 100 / 1024 / _totalSize : 0;
    if (UI_Start* start = startScreen()) {
        start->updateProgressBar(static_cast<int>(percent));
        start->setUpdateInfo(_info + std::to_string(percent) + "%");
    }
}

void UpdataLayer::onError(ErrorCode code) {
    if (UI_Start* start = startScreen()) start->setUpdateInfo(text(kFailedText) + std::to_string(code));
    engine::log("onError errorCode =%d", static_cast<int>(code));
}

void UpdataLayer::storeResVersion() {
    engine::KeyValueStore::getInstance()->setIntegerForKey(kResVersionKey, _resVersion);
}

void UpdataLayer::onSuccess() {
    storeResVersion();
    PaxAssetsManager* manager = PaxAssetsManager::getInstance();
    UI_Start* start = startScreen();
    if (manager && manager->isPackageMode()) {
        if (start) start->setUpdateInfo(text(kInstallingText));
        PhoneUtils::installApk(_downloadDir + "/" + kApkFileName);
    }
    if (manager && manager->nativeLibrariesFound()) {
        if (start) start->setUpdateInfo(text(kRestartingText));
        AccountLogin::restartApp();
        return;
    }
    // The texts may have come with the update: read them again from the new search path.
    CommStr::removeCommStr();
    if (start) start->setUpdateInfo(text(kDoneText));
    finish();
}

void UpdataLayer::finish() {
    if (UI_Start* start = startScreen())
        start->schedule(&UI_Start::progressBarUpdate, kFinalRunInterval, kFinalRunRepeats, 0.f);
    // Removed at the end of this frame's callbacks, not from inside the handler that is running now.
    retain();
    removeFromParent();
    autorelease();
}
