/*
 * Saves the backend's pixels as a PNG, either at once through saveScreenshot() or deferred through
 * captureScreen(), which queues the same call on the scheduler.
 */
#include "engine/render/ScreenCapture.h"

#include "engine/backend/Backend.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace engine {

bool ScreenCapture::saveScreenshot(const std::string& path) {
    Backend* backend = Director::getInstance()->getBackend();
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    if (!backend || !backend->readPixels(rgba, width, height)) {
        log("screen capture: no frame to capture for %s", path.c_str());
        return false;
    }
    return Image::saveStraightRGBAToPNG(path, rgba.data(), width, height);
}

void ScreenCapture::captureScreen(std::function<void(bool, const std::string&)> afterCaptured, const std::string& filename) {
    FileUtils* files = FileUtils::getInstance();
    // Settled now and copied into the job, which outlives this call. A relative name is appended
    // to the writable path with no separator added.
    std::string path = files->isAbsolutePath(filename) ? filename : files->getWritablePath() + filename;
    // The job runs at the next frame's jobs step, after this frame has been drawn.
    Director::getInstance()->getScheduler()->performFunctionInMainThread([afterCaptured, path]() {
        bool ok = saveScreenshot(path);
        // The callback may be empty; otherwise it runs after a failure too, with false and the
        // intended path.
        if (afterCaptured) afterCaptured(ok, path);
    });
}

}  // namespace engine
