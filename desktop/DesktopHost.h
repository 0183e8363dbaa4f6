// The desktop stand-in for the phone: picks the backend, sets up the files and the clock, gives the window
// its title, icon and smallest size, launches the application (its delegate when the program registered
// one, else an empty scene tagged 1) and runs the frame loop, paced by the display's vertical sync or by a
// deadline schedule (FramePacer). With a frame limit it writes one JSON summary line when it stops.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "HostOptions.h"

namespace desktop {

class DesktopHost {
public:
    // The window's size in pixels; the design resolution is fitted to it.
    static constexpr int kWindowWidth = 1280;
    static constexpr int kWindowHeight = 720;
    // Tag of the placeholder scene when no application delegate is registered (the main menu's tag).
    static constexpr int kDefaultSceneTag = 1;
    static constexpr const char* kWindowTitle = "Coil Arena";
    // The window icon, in the asset tree.
    static constexpr const char* kIconFile = "desktop/icon.png";
    // The window shrinks no further than three quarters of the design size: the smallest HUD text (18
    // units) stays above 13 pixels and every button stays a comfortable mouse target.
    static constexpr int kMinWindowWidth = 960;
    static constexpr int kMinWindowHeight = 540;
    // Names a file to get one line per frame a real-time run steps, in microseconds: when the frame was handed
    // to the display (steady clock), how long the present took, what the frame cost to step and draw, and
    // how long the loop waited before showing it.
    static constexpr const char* kFrameLogVariable = "SNAKE_FRAME_LOG";

    explicit DesktopHost(HostOptions options) : _options(std::move(options)) {}

    // Runs until the frame limit, the Director ends or the window closes. Returns the exit status: 0, or 1
    // when start-up fails. The summary line goes to `summaryOut`.
    int run(std::ostream& summaryOut);

    const HostOptions& options() const { return _options; }
    const std::vector<int64_t>& frameTimesUs() const { return _frameTimesUs; }

    // The summary's JSON text (no newline) for the frames run so far.
    std::string summaryLine(int sceneTag);

private:
    bool setUp();
    bool chooseBackend();
    void styleWindow();

    HostOptions _options;
    std::vector<int64_t> _frameTimesUs;
    int64_t _skippedSlots = 0;  // frame slots the real-time loop gave up (frames more than an interval late)
};

// main(): parse, print help or errors (status 2), run.
int runHost(int argc, char** argv);

}  // namespace desktop
