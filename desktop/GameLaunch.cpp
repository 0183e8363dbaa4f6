/*
 * Turns the parsed options into a running game and reports on it. The constructor sets up the
 * platform, server and listeners and schedules onFrame(), which starts the requested match or
 * lobby screen, notices each new world, and takes the screenshot. Starts that depend on a scene
 * change take two frames, with a pending flag carrying the second step. The match figures sit in
 * file-level variables rather than in the object, because the summary callback captures nothing
 * and reads them when it runs. The destructor undoes the registrations that point back at the
 * object.
 */
#include "GameLaunch.h"

#include <unistd.h>

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "DesktopPlatform.h"
#include "DesktopQrScanner.h"
#include "LobbyPreview.h"
#include "UI/UI_MainMenu.h"
#include "UI/UI_Room.h"
#include "UI/UI_Share.h"
#include "PlayScene.h"
#include "SinglePlayScene.h"
#include "game/GMSnake.h"
#include "game/MapCreate.h"
#include "game/foodLayer.h"
#include "engine/base/Log.h"
#include "engine/base/RunSummary.h"
#include "engine/event/EventCustom.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerCustom.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "game/SingleFood.h"
#include "game/SingleMap.h"
#include "game/SingleSnake.h"
#include "net/SnakeManager.h"

namespace desktop {

namespace {
// Raised only through countMatch(); addSummaryFields() resets the mode and the online figures but
// not this count.
int g_matches = 0;  // matches this run has played, the current one included
// These names must match the spellings in playModes(). A name listed only there would pass the
// command line, yet roomTypeForMode() would give -1 and the game would stay on the menu.
constexpr const char* kEndlessMode = "single-endless";
constexpr const char* kTimedMode = "single-timed";
constexpr const char* kOnlineEndlessMode = "online-endless";
constexpr const char* kOnlineTimedMode = "online-timed";
constexpr const char* kSportMode = "sport";
// Online room types are 0 to 2. The single-player constants have to lie above this, since
// onFrame() and startMatch() tell the two kinds apart with one comparison.
constexpr int kLastOnlineRoomType = 2;

// The figures of the online match on screen or last played.
struct OnlineFigures {
    // False until noteOnlineMatch() is first given a world; the summary uses it to choose between
    // online figures and plain zeros.
    bool seen = false;
    int playerMass = 0;
    int kills = 0;
    int snakes = 0;
    int food = 0;
    int64_t delayMedianMs = 0;
    int64_t corrections = 0;
    int64_t staleFrames = 0;
    int64_t frames = 0;
};
OnlineFigures g_online;
std::string g_mode;  // the mode of the match on screen or last played; at first the --play mode
// Runs after everything else of a frame's updates, so a capture shows the frame as the world left it.
constexpr int kLaunchPriority = 1000;
}  // namespace

// The options are copied, so the caller's object need not outlive this one.
GameLaunch::GameLaunch(const HostOptions& options) : _options(options) {
    // The platform's side and the server setting are in place before the application starts, since the
    // first screen may connect at once.
    DesktopPlatform::install();
    DesktopPlatform::setPackagePath(_options.packageFile);
    if (!_options.scanImage.empty()) DesktopQrScanner::choosePicture(_options.scanImage);
    if (!_options.sharePage.empty()) UI_Share::setSharePage(_options.sharePage);
    _dropListener = engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        engine::Director::kEventFileDropped, [](engine::EventCustom* event) {
            // The cast checks nothing, so whoever dispatches this event must pass a std::string as
            // its user data. Null is skipped.
            if (auto* path = static_cast<const std::string*>(event->getUserData()))
                DesktopQrScanner::onFileDropped(*path);
        });
    // Without --server the endpoint is left as it was, and the empty host passed on below shows
    // that none was named.
    if (!_options.serverHost.empty()) SnakeManager::setServerEndpoint(_options.serverHost, _options.serverPort);
    // An online --play, or a player at a window, gets a server that answers: with no --server and nothing at
    // the default endpoint, one of our own for this run, before the start screen connects.
    if (isOnlineMode(_options.playMode) || (!_options.headless && !_options.noRender))
        _online.provideServer(_options.serverHost, _options.serverPort,
                              _options.dataDir.empty() ? std::string()
                                                       : _options.dataDir + "/" + OnlineLaunch::kServerDataFolder);
    // Only an explicit --fixed-dt gets here, because parseHostOptions() leaves its default step
    // off for online modes. The run goes on after the message.
    if (isOnlineMode(_options.playMode) && _options.fixedDt > 0.0)
        engine::log("snake: --fixed-dt runs an online match on a clock of its own; the server's time will not agree");
    if (!_options.playMode.empty() && roomTypeForMode(_options.playMode) < 0)
        engine::log("snake: --play %s is not part of this build yet; staying on the menu", _options.playMode.c_str());
    // This has to come before the first onFrame(), since it also resets the mode and online
    // figures that onFrame() fills in.
    addSummaryFields(_options.playMode);
    // The callback captures this, so the destructor must unschedule it under the same key.
    engine::Director::getInstance()->getScheduler()->scheduleUpdate(this, kLaunchPriority, false,
                                                                    [this](float) { onFrame(); });
    if (_options.autoplay) _pilot.start();
}

GameLaunch::~GameLaunch() {
    _pilot.stop();
    // The RefPtr still holds the listener here, so the raw pointer is valid even when the
    // dispatcher has already let go of it.
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(_dropListener.get());
    DesktopPlatform::uninstall();
    engine::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

// The first call picks one start: a single-player match, the connection for an online mode, or the
// menu for --show. The second call completes the latter two. When --play names a known mode,
// --show is not looked at. Match tracking and the screenshot check follow on every call, whichever
// branch ran.
void GameLaunch::onFrame() {
    // Counted before use, so the first call is frame 1, the same base as --frames and FILE:FRAME.
    ++_frame;
    if (!_started) {
        _started = true;
        // For example, "online-timed" gives 1 and takes the connecting branch, while an empty mode
        // gives -1 and falls through to the --show test.
        const int roomType = roomTypeForMode(_options.playMode);
        if (roomType > kLastOnlineRoomType) {
            startMatch(_options.playMode);
        } else if (roomType >= 0) {
            // The start screen makes way for the connection of --play, which logs in by itself.
            engine::Scene* connecting = engine::Scene::create();
            // The scene has no layer of its own, so runningScreen() returns an empty string until
            // something is added to it.
            connecting->setTag(PlayScene::kMenuSceneTag);
            engine::Director::getInstance()->replaceScene(connecting);
            _onlinePending = true;
        } else if (!_options.showScreen.empty()) {
            // A preview of a lobby screen starts from the main menu, not from the start screen.
            engine::Scene* menu = UI_MainMenu::createScene();
            menu->setTag(UI_MainMenu::kMenuSceneTag);
            engine::Director::getInstance()->replaceScene(menu);
            _showPending = true;
        }
    } else if (_onlinePending) {
        // The start screen has left (taking its handlers with it) between the two frames.
        _onlinePending = false;
        UI_Room::ensurePlayerName();
        _online.start(roomTypeForMode(_options.playMode), _options.serverHost, _options.serverPort);
    } else if (_showPending) {
        // The menu replaced the start screen between the two frames.
        _showPending = false;
        // The flag is already cleared, so a failure is logged once and not tried again.
        if (!showLobbyScreen(_options.showScreen))
            engine::log("snake: --show %s needs the main menu on screen", _options.showScreen.c_str());
    }
    // A new world on screen is a new match, whoever started it (--play, or replay on the game-over panel).
    SinglePlayScene* play = findSinglePlay();
    PlayScene* online = play ? nullptr : findOnlinePlay();
    const MapCreate* map = play ? static_cast<const MapCreate*>(play->getMap())
                                : online ? online->getMapCreate() : nullptr;
    // _lastMap is only compared, never dereferenced, so it may point at a world that is already
    // gone.
    if (map && map != _lastMap) {
        countMatch();
        // The mode follows the world on screen, not the option: after --play single-timed, an
        // endless match started from the menu is reported as single-endless.
        g_mode = modeForRoomType(play ? play->getMap()->getRoomType() : map->getRoomType());
    }
    // Also stored when null, so a frame without a world makes the next world count as new whatever
    // its address.
    _lastMap = map;
    if (online) noteOnlineMatch(online->getMapCreate());
    // The rest of the method is for the screenshot only; work meant for every frame belongs above
    // this return.
    if (_options.screenshotFile.empty()) return;
    // A frame named in FILE:FRAME wins over --frames: "shot.png:30" with --frames 100 gives 30,
    // and plain "shot.png" gives 100. With neither, the target stays at 0 and no frame matches it,
    // which succeeded() reports.
    int target = _options.screenshotFrame > 0 ? _options.screenshotFrame : _options.frames;
    if (_frame != target) return;
    // A relative name means the current directory, as for any command-line file.
    std::string file = _options.screenshotFile;
    // If getcwd() fails, the relative name is passed on unchanged.
    if (!file.empty() && file[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) file = std::string(cwd) + "/" + file;
    }
    // The file name is captured by value so that it does not depend on this call's locals. The
    // callback also sets members, so this object must still exist when it runs.
    engine::ScreenCapture::captureScreen(
        [this, file](bool ok, const std::string& path) {
            if (!ok) engine::log("snake: could not write the screenshot %s", file.c_str());
            (ok ? _screenshotWritten : _screenshotFailed) = true;
        },
        file);
}

// Meant for the end of the run: asked before the target frame is written, it prints a message and
// returns false. A failed write prints nothing here, because the capture callback has already
// logged it.
bool GameLaunch::succeeded() const {
    if (_options.screenshotFile.empty() || _screenshotWritten) return true;
    if (!_screenshotFailed) {
        const int target = _options.screenshotFrame > 0 ? _options.screenshotFrame : _options.frames;
        if (target > 0) {
            std::fprintf(stderr, "snake: the run ended before frame %d; the screenshot %s was not written\n", target,
                         _options.screenshotFile.c_str());
        } else {
            std::fprintf(stderr, "snake: the screenshot %s was not written: name its frame (FILE:FRAME) or give --frames\n",
                         _options.screenshotFile.c_str());
        }
    }
    return false;
}

// The numbers must stay in step with modeForRoomType(), which maps them back.
int roomTypeForMode(const std::string& mode) {
    if (mode == kEndlessMode) return SinglePlayScene::kSingleEndless;
    if (mode == kTimedMode) return SinglePlayScene::kSingleTimed;
    if (mode == kOnlineEndlessMode) return 0;
    if (mode == kOnlineTimedMode) return 1;
    if (mode == kSportMode) return 2;
    return -1;
}

std::string modeForRoomType(int roomType) {
    if (roomType == SinglePlayScene::kSingleEndless) return kEndlessMode;
    if (roomType == SinglePlayScene::kSingleTimed) return kTimedMode;
    if (roomType == 0) return kOnlineEndlessMode;
    if (roomType == 1) return kOnlineTimedMode;
    if (roomType == 2) return kSportMode;
    return "";
}

// The one comparison turns away both the online types and the -1 of an unknown name, before
// anything is changed.
bool startMatch(const std::string& mode) {
    int roomType = roomTypeForMode(mode);
    if (roomType <= kLastOnlineRoomType) return false;
    UI_Room::ensurePlayerName();
    engine::Scene* scene = SinglePlayScene::createScene(roomType);
    scene->setTag(PlayScene::kMatchSceneTag);
    engine::Director* director = engine::Director::getInstance();
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    return true;
}

SinglePlayScene* findSinglePlay() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    // Only direct children of the scene are searched, and the first match is returned.
    for (engine::Node* child : scene->getChildren())
        if (auto* play = dynamic_cast<SinglePlayScene*>(child)) return play;
    return nullptr;
}

PlayScene* findOnlinePlay() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren()) {
        auto* play = dynamic_cast<PlayScene*>(child);
        // A single-player scene is excluded even if it also passes as a PlayScene. A scene without
        // a map is skipped too, so onFrame() can use getMapCreate() on the result without a null
        // check.
        if (play && !dynamic_cast<SinglePlayScene*>(play) && play->getMapCreate()) return play;
    }
    return nullptr;
}

void noteOnlineMatch(const MapCreate* map) {
    if (!map) return;
    g_online.seen = true;
    const GMSnake* own = map->getOwnSnake();
    // With no own snake in the world, the mass comes from the map's own record instead.
    g_online.playerMass = own ? own->_getMess() : map->getOwnMess();
    g_online.kills = map->getKillNum();
    g_online.snakes = static_cast<int>(map->getSnakeSp().size());
    // Recounted from zero on each call. Children that carry the invalid tag are left out, and a
    // missing food layer leaves 0.
    g_online.food = 0;
    if (const foodLayer* food = map->getFoodLayer())
        for (const engine::Node* item : food->getChildren())
            if (item->getTag() != engine::Node::kInvalidTag) ++g_online.food;
    const SyncStats& stats = map->getSyncStats();
    g_online.delayMedianMs = stats.delayMedianMs();
    g_online.corrections = stats.corrections();
    g_online.staleFrames = stats.staleFrames();
    g_online.frames = stats.frames();
}

void countMatch() { ++g_matches; }

int robotsInView(const SingleMap* map) {
    // The layer's position is the camera: a world point p is on screen at p + the map offset.
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const SingleSnake* player = map->getPlayerSnake();
    int seen = 0;
    for (const engine::RefPtr<SingleSnake>& snake : map->getSingleSnake()) {
        if (snake.get() == player) continue;
        for (const engine::Sprite* sprite : snake->getBody()) {
            // With a map offset of (-1000, -100), a sprite at (1500, 400) lands at (500, 300),
            // inside a 1280 by 720 view. Only the sprite's position is tested, not its extent, and
            // the edges count as inside.
            engine::Vec2 p = sprite->getPosition() + map->getMapPos();
            if (p.x >= 0 && p.y >= 0 && p.x <= visible.width && p.y <= visible.height) {
                ++seen;
                // One visible sprite is enough; going on would count the same robot again.
                break;
            }
        }
    }
    return seen;
}

std::string runningScreen() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty()) return std::string();
    engine::Node* layer = scene->getChildren().front();
    int status = 0;
    // The demangled name is allocated with malloc, so it is released with free() once the string
    // has its own copy. If demangling fails, the raw type name is used, and free() accepts null.
    char* name = abi::__cxa_demangle(typeid(*layer).name(), nullptr, nullptr, &status);
    std::string screen = status == 0 && name ? name : typeid(*layer).name();
    std::free(name);
    return screen;
}

// The mode is stored in g_mode rather than captured, so the summary shows the value current when
// it is produced.
void addSummaryFields(const std::string& mode) {
    g_mode = mode;
    g_online = OnlineFigures{};
    engine::RunSummary::getInstance().addProvider([](engine::RunSummary& summary) {
        summary.set("mode", g_mode);
        summary.set("screen", runningScreen());
        summary.set("user_id", SnakeManager::getInstance()->getUserId());
        summary.set("matches", g_matches);
        SinglePlayScene* play = findSinglePlay();
        SingleMap* map = play ? play->getMap() : nullptr;
        // Default counters stand in when there is no single-player map, so the counter fields
        // appear in every summary. The object lives as long as the reference bound to it.
        const MatchStats none;
        const MatchStats& stats = map ? map->getMatchStats() : none;
        summary.set("robot_deaths", stats.getRobotDeaths());
        summary.set("bullets_fired", stats.getBulletsFired());
        summary.set("powerups_eaten", stats.getPropersEaten());
        summary.set("powerups_used", stats.getPropersUsed());
        summary.set("robot_food", stats.getRobotFood());
        // A single-player map on screen takes precedence over remembered online figures.
        if (!map && g_online.seen) {
            summary.set("player_mass", g_online.playerMass);
            summary.set("kills", g_online.kills);
            summary.set("snakes", g_online.snakes);
            summary.set("food", g_online.food);
            summary.set("delay_ms_median", g_online.delayMedianMs);
            summary.set("corrections", g_online.corrections);
            summary.set("stale_frames", g_online.staleFrames);
            summary.set("online_frames", g_online.frames);
            return;
        }
        if (!map) {
            summary.set("player_mass", 0);
            summary.set("kills", 0);
            summary.set("snakes", 0);
            summary.set("food", 0);
            summary.set("robot_mass_max", 0);
            return;
        }
        SingleSnake* player = map->getPlayerSnake();
        // Once the player's snake is gone, the map's final mass is reported.
        summary.set("player_mass", player ? player->_getMess() : map->getFinalMass());
        summary.set("kills", map->getKillNum());
        summary.set("snakes", static_cast<int>(map->getSingleSnake().size()));
        summary.set("food", map->getSingleFood() ? static_cast<int>(map->getSingleFood()->getChildrenCount()) : 0);
        // Starting from 0 gives 0 when there are no robots.
        int heaviestRobot = 0;
        for (const engine::RefPtr<SingleSnake>& snake : map->getSingleSnake())
            if (snake.get() != player) heaviestRobot = std::max(heaviestRobot, snake->_getMess());
        summary.set("robot_mass_max", heaviestRobot);
        summary.set("robots_in_view", robotsInView(map));
    });
}

}  // namespace desktop
