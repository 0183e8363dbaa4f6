/*
 * Turns command-line options into a running game and an exit status. runHost parses them and calls
 * run, which goes through setUp once and then steps the Director frame by frame. Start-up is
 * ordered: clock and file paths, then the backend, then window style and sizes, then the
 * application's launch and the view. With a fixed step the loop moves a manual clock and never
 * waits; in real time it reads the clock, sleeps as FramePacer says and then presents. The cost of
 * each step goes into _frameTimesUs, which both counts frames against the limit and feeds the
 * summary.
 */
#include "DesktopHost.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>

#include "engine/audio/AudioEngine.h"
#include "engine/backend/Backend.h"
#include "engine/base/ApplicationDelegate.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/RunSummary.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/RasterThreadPool.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "FramePacer.h"

namespace desktop {
namespace {

// A real-time frame longer than this (a debugger stop, a suspended laptop) is counted as this long, so
// that the game does not leap.
constexpr double kMaxRealDt = 0.25;

// Read from the steady clock, so a change of the system time cannot distort a measured cost. Only
// differences between two readings mean anything. Fixed-step runs need it as well, because the
// engine clock stands still there during a step.
int64_t wallUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Adding 0.5 before the cast rounds to the nearest microsecond instead of cutting: 1/60 s is
// 16666.67 us and becomes 16667.
int64_t intervalUs(const engine::Director* director) {
    return static_cast<int64_t>(director->getAnimationInterval() * 1e6 + 0.5);
}

}  // namespace

// noRender wins when headless is set too. A missing offscreen or window backend falls back to
// "none", so the game still runs, undrawn; false comes back only when even "none" cannot be made.
bool DesktopHost::chooseBackend() {
    engine::Director* director = engine::Director::getInstance();
    std::unique_ptr<engine::Backend> backend;
    if (_options.noRender) {
        backend = engine::createBackend("none");
    } else if (_options.headless) {
        backend = engine::createBackend("offscreen");
        if (!backend) {
            engine::log("snake: no offscreen renderer in this build; running without drawing");
            backend = engine::createBackend("none");
        }
    } else {
        backend = engine::createBackend("sdl");
        if (!backend) {
            engine::log("snake: no window backend in this build; running without drawing");
            backend = engine::createBackend("none");
        }
    }
    if (!backend) {
        engine::log("snake: no backend available");
        return false;
    }
    // Ownership moves to the Director here, so later code reaches the backend through
    // getBackend().
    director->setBackend(std::move(backend));
    return true;
}

// False makes run return 1 without stepping a frame. A missing resources directory is only logged,
// while an unusable data directory ends the start-up.
bool DesktopHost::setUp() {
    // Zero or less leaves the pool's thread count as it is.
    if (_options.rasterThreads > 0) engine::RasterThreadPool::shared().setThreadCount(_options.rasterThreads);
    if (_options.fixedDt > 0.0) {
        // Fixed steps run on the manual clock, from the real time of day, so that every engine time
        // advances exactly one step per frame.
        engine::TimeOfDay now = engine::Clock::timeOfDay();
        // The LL suffix makes the multiplication 64-bit: 5 s and 250000 us give 5250000.
        engine::Clock::setManual(now.seconds * 1000000LL + now.microseconds);
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setDefaultResourceRootPath(_options.resources);
    if (!files->isDirectoryExist(_options.resources)) {
        engine::log("snake: the resources directory %s does not exist", _options.resources.c_str());
    }
    if (!files->setWritablePath(_options.dataDir)) {
        engine::log("snake: cannot use %s as the data directory", _options.dataDir.c_str());
        return false;
    }
    if (!chooseBackend()) return false;
    styleWindow();
    engine::AudioEngine::setSilent(_options.headless || _options.noRender);  // no sound device wanted there

    engine::Director* director = engine::Director::getInstance();
    // The frame takes the size asked for on the command line, while the design resolution stays at
    // the constants, so layout does not depend on the window.
    director->setFrameSize(static_cast<float>(_options.windowWidth), static_cast<float>(_options.windowHeight));
    director->setDesignResolutionSize(kWindowWidth, kWindowHeight, engine::ResolutionPolicy::SHOW_ALL);

    if (engine::ApplicationDelegate* app = engine::ApplicationDelegate::getInstance()) {
        if (!app->applicationDidFinishLaunching()) {
            engine::log("snake: the application did not start");
            return false;
        }
    } else {
        auto* scene = engine::Scene::create();
        scene->setTag(kDefaultSceneTag);
        director->runWithScene(scene);
    }
    // On the phone the view exists before launch; a delegate that did not open it gets it here.
    if (!director->isViewOpen() && !director->openView("snake")) {
        engine::log("snake: cannot open the %s surface (is there a display? try --headless)",
                    director->getBackend()->name());
        return false;
    }
    return true;
}

// Needs the backend that chooseBackend has set, and runs before the view is opened. An icon that
// is missing or cannot be decoded costs only a log line: the title and smallest size are applied
// either way.
void DesktopHost::styleWindow() {
    engine::WindowStyle style;
    style.title = kWindowTitle;
    // A window asked for smaller on the command line keeps that size as its smallest.
    style.minWidth = std::min(kMinWindowWidth, _options.windowWidth);
    // Each side is limited by itself: a window asked for at 800 by 600 gets a minimum of 800 by
    // 540.
    style.minHeight = std::min(kMinWindowHeight, _options.windowHeight);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::vector<uint8_t> bytes = files->getDataFromFile(files->fullPathForFilename(kIconFile));
    engine::Image icon;
    if (!bytes.empty() && icon.initWithBytes(bytes.data(), bytes.size())) {
        style.iconRgba = icon.straightRGBA();
        style.iconWidth = icon.width();
        style.iconHeight = icon.height();
    } else {
        engine::log("snake: no window icon (%s)", kIconFile);
    }
    engine::Director::getInstance()->getBackend()->setWindowStyle(style);
}

int DesktopHost::run(std::ostream& summaryOut) {
    if (!setUp()) return 1;
    engine::Director* director = engine::Director::getInstance();
    const bool fixed = _options.fixedDt > 0.0;
    // Read after setUp, so the time spent starting up is not counted into the first frame's dt.
    int64_t lastFrameClock = engine::Clock::nowUs();
    FramePacer pacer(intervalUs(director));
    pacer.start(lastFrameClock);
    // In real time a frame is drawn as soon as the last is shown and shown on its deadline, so that what the
    // display gets is spaced by the schedule and not by each frame's cost.
    if (!fixed) director->getBackend()->setPresentOnRequest(true);
    // A developer's record of when each frame was handed to the display, to check the pacing against one.
    const char* frameLogPath = std::getenv(kFrameLogVariable);
    std::ofstream frameLog;
    if (frameLogPath && *frameLogPath && !fixed) {
        frameLog.open(frameLogPath);
        if (!frameLog) engine::log("snake: cannot write the frame log %s", frameLogPath);
    }
    // Remembers the pacer's last answer, so that the message about vertical sync is logged when
    // trust is lost and not on each frame after it.
    bool trustedSync = pacer.trustsDisplaySync();
    // A limit of 0 means no limit. The size of _frameTimesUs is the frame counter, so each pass
    // has to add exactly one entry.
    while (!director->isEnded() && (_options.frames == 0 || static_cast<int>(_frameTimesUs.size()) < _options.frames)) {
        // Game time comes from the engine clock; the frame's cost is measured on the wall.
        double dt = _options.fixedDt;
        if (fixed) {
            engine::Clock::advanceSeconds(dt);
        } else {
            int64_t now = engine::Clock::nowUs();
            // Time beyond the cap is dropped, not carried over: after a 3 s stall the game moves
            // 0.25 s, and the next frame is measured from now.
            dt = std::min(kMaxRealDt, static_cast<double>(now - lastFrameClock) / 1e6);
            lastFrameClock = now;
        }
        int64_t start = wallUs();
        director->step(static_cast<float>(dt));
        int64_t end = wallUs();
        _frameTimesUs.push_back(end - start);
        if (!fixed) {
            // Asked again on each frame, so a change of the animation interval during play reaches
            // the pacer.
            pacer.setInterval(intervalUs(director));
            engine::Backend* backend = director->getBackend();
            int64_t wait = pacer.frameEnded(engine::Clock::nowUs(), backend && backend->lastFrameSyncedToDisplay());
            if (trustedSync && !pacer.trustsDisplaySync())
                engine::log("snake: the display's vertical sync does not wait; pacing frames by deadline");
            trustedSync = pacer.trustsDisplaySync();
            _skippedSlots = pacer.skippedSlots();
            // The sleep stands between drawing and presentFrame: the finished picture is held
            // until its deadline. A wait of zero or less presents at once.
            if (wait > 0) std::this_thread::sleep_for(std::chrono::microseconds(wait));
            const int64_t handed = wallUs();
            if (backend) backend->presentFrame();
            if (frameLog.is_open())
                frameLog << handed << ' ' << (wallUs() - handed) << ' ' << (end - start) << ' ' << wait << '\n';
        }
    }
    // Work the last frame handed to the next one (a capture of the frame just drawn) still runs.
    director->getScheduler()->runMainThreadJobs();
    if (_options.frames > 0) {
        engine::Scene* scene = director->getRunningScene();
        summaryOut << summaryLine(scene ? scene->getTag() : -1) << '\n';
        summaryOut.flush();
    }
    return 0;
}

// Sorts a copy, because _frameTimesUs has to stay in frame order for frameTimesUs().
std::string DesktopHost::summaryLine(int sceneTag) {
    std::vector<int64_t> sorted = _frameTimesUs;
    std::sort(sorted.begin(), sorted.end());
    int64_t median = 0;
    if (!sorted.empty()) {
        size_t mid = sorted.size() / 2;
        // An even count takes the mean of the two middle values, in whole microseconds: for 10,
        // 20, 30 and 50, mid is 2 and the result is (20 + 30) / 2 = 25. No frames give 0.
        median = sorted.size() % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
    }
    int64_t maximum = sorted.empty() ? 0 : sorted.back();

    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("frames");
    writer.Int64(static_cast<int64_t>(_frameTimesUs.size()));
    writer.Key("scene_tag");
    writer.Int(sceneTag);
    writer.Key("frame_us_median");
    writer.Int64(median);
    writer.Key("frame_us_max");
    writer.Int64(maximum);
    writer.Key("skipped_slots");
    writer.Int64(_skippedSlots);
    for (const auto& [key, value] : engine::RunSummary::getInstance().collect()) {
        // The host's own figures win over collected entries of the same name, so no key is written
        // twice. A key added above has to be added to this list too.
        if (key == "frames" || key == "scene_tag" || key == "frame_us_median" || key == "frame_us_max" ||
            key == "skipped_slots")
            continue;
        writer.Key(key.c_str());
        std::visit(
            [&writer](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, int64_t>) {
                    writer.Int64(v);
                } else if constexpr (std::is_same_v<T, double>) {
                    writer.Double(v);
                } else if constexpr (std::is_same_v<T, bool>) {
                    writer.Bool(v);
                } else {
                    // Takes whatever is not an int64_t, double or bool, so it has to offer c_str()
                    // and size(). Passing the size keeps text after an embedded zero byte.
                    writer.String(v.c_str(), static_cast<rapidjson::SizeType>(v.size()));
                }
            },
            value);
    }
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// The status is 2 for bad arguments, 0 after printing the help, else what run returns. Both early
// returns come before a host exists, so they touch no engine state.
int runHost(int argc, char** argv) {
    HostOptions options;
    std::string error;
    if (!parseHostOptions(argc, argv, options, error)) {
        std::cerr << "snake: " << error << "\n" << "try: snake --help\n";
        return 2;
    }
    if (options.help) {
        std::cout << hostUsage();
        return 0;
    }
    DesktopHost host(std::move(options));
    int status = host.run(std::cout);
    // Resets the Director while the host is still alive, after the summary has read the running
    // scene.
    engine::Director::getInstance()->reset();
    return status;
}

}  // namespace desktop
