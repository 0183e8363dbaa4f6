// The command line of the `snake` program.
#pragma once

#include <string>
#include <vector>

namespace desktop {

struct HostOptions {
    bool headless = false;   // draw into the offscreen software renderer, no window
    bool noRender = false;   // draw nothing at all
    int frames = 0;          // stop after this many frames and print the summary; 0 = run until quit
    double fixedDt = 0.0;    // seconds the clock advances per frame; 0 = real time
    int rasterThreads = 0;   // threads of the software rasteriser; 0 = automatic (the CPUs this process may use)
    std::string dataDir;     // the writable directory
    std::string resources;   // the asset tree
    // Kept for the game's start-up: which match to start, the autopilot, the capture, the lobby server,
    // the installation package.
    std::string playMode;
    bool autoplay = false;
    std::string screenshotFile;
    int screenshotFrame = 0;  // 0 = the last frame
    std::string serverHost;  // empty: the game's default server
    int serverPort = 0;
    // The window's (or the headless surface's) size in pixels at start.
    int windowWidth = 1280;
    int windowHeight = 720;
    // A lobby screen to open over the main menu at start (see lobbyScreens()); empty for none.
    std::string showScreen;
    std::string packageFile;  // the installation package the platform reports; empty for none
    std::string sharePage;    // scheme://host:port of the share web page; empty: the game's default
    std::string scanImage;    // the picture the QR scanner reads; empty: the scanner waits for a dropped file
    bool help = false;
};

// The match kinds --play accepts.
const std::vector<std::string>& playModes();
// Whether a --play mode is played on a game server.
bool isOnlineMode(const std::string& mode);
// The screens --show accepts.
const std::vector<std::string>& lobbyScreens();

// Reads argv[1..]; false with a one-line reason on any invalid option. Defaults are filled in: the data
// directory, the resources, and a fixed step of 1/60 s for --headless and --no-render.
bool parseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& error);

// The --help text.
std::string hostUsage();

}  // namespace desktop
