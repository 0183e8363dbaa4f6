// The game side of the `snake` options: starting a match directly (--play), the autopilot (--autoplay) and
// the game's fields of the run summary.
#pragma once

#include <memory>
#include <string>

#include "engine/base/Ref.h"
#include "engine/event/EventListenerCustom.h"
#include "AutoPilot.h"
#include "HostOptions.h"
#include "OnlineLaunch.h"
#include "KeyboardControls.h"

class MapCreate;
namespace engine {
class EventListenerCustom;
}
class PlayScene;
class SingleMap;
class SinglePlayScene;

namespace desktop {

// Set up before the host runs: the match of --play starts on the first frame after launch, the keyboard
// controls listen and the autopilot drives from then on, the --screenshot frame is written, and the
// summary gains the game's fields.
class GameLaunch {
public:
    explicit GameLaunch(const HostOptions& options);
    ~GameLaunch();

    // False when the run could not do what the command line asked: the --screenshot was not written (the
    // file could not be written, or the run ended before its frame). Says why on standard error.
    bool succeeded() const;

private:
    void onFrame();

    HostOptions _options;
    AutoPilot _pilot;
    OnlineLaunch _online;
    KeyboardControls _keys;
    int _frame = 0;
    bool _started = false;
    bool _screenshotWritten = false;
    bool _screenshotFailed = false;
    // Files dropped onto the window go to the QR scanner.
    // Held, since the Director lets go of every listener at its reset, before this launch ends.
    engine::RefPtr<engine::EventListenerCustom> _dropListener;
    bool _showPending = false;    // --show waits one frame for the main menu to be the running scene
    bool _onlinePending = false;  // an online --play waits one frame for the start screen to leave
    const MapCreate* _lastMap = nullptr;  // the world seen on the last frame, to count the matches played
};

// The room type of a --play mode name, or -1 when this build cannot start that mode.
int roomTypeForMode(const std::string& mode);
// The mode name of a room type, or empty for any other.
std::string modeForRoomType(int roomType);
// Replaces the running scene with a single-player match of that mode; false for any other mode.
bool startMatch(const std::string& mode);
// The single-player scene on screen, or null.
SinglePlayScene* findSinglePlay();
// The online play scene on screen, or null.
PlayScene* findOnlinePlay();
// Remembers what the summary reports of an online match while its world is on screen, so that the figures
// outlast the match.
void noteOnlineMatch(const MapCreate* map);
// Adds mode (of the match on screen or last played, whether --play, the menu or a replay started it;
// `mode` until then), player_mass, kills, snakes and food to the run summary (online also delay_ms_median,
// corrections and stale_frames), with the match's counters (robot deaths, bullets fired, power-ups eaten and
// used, food robots ate, the heaviest robot), how many matches the run played (the autopilot replays after a
// death), screen (runningScreen()) and user_id (the logged-in id, -1 before the login).
void addSummaryFields(const std::string& mode);
// The class of the running scene's main layer (its first child): "UI_Start", "UI_MainMenu", "PlayScene" ...;
// empty when no scene runs.
std::string runningScreen();
// Counts one more match played in this run.
void countMatch();
// Robots with at least one sprite inside the visible area of the map's camera.
int robotsInView(const SingleMap* map);

}  // namespace desktop
