/*
 * Parses the command line into a HostOptions and builds the help text, both from one table of
 * options. parseHostOptions() looks each argument up in the table, then either stores the value
 * straight into a string field or hands it to the row's apply function, which checks it and writes
 * the result. Checks and defaults that depend on several options wait until all arguments are
 * read, so their order does not matter. Failures come back as false with a message for the user. A
 * new play mode needs more than its name here: isOnlineMode() and the room type mapping in
 * GameLaunch.cpp must know it too.
 */
#include "HostOptions.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/io/FileUtils.h"
#include "engine/render/RasterThreadPool.h"
#include "UI/UI_Share.h"
#include "net/SnakeManager.h"

namespace desktop {
namespace {

// Used for runs without a window or without drawing when no step was given, except in online
// modes.
constexpr double kDefaultFixedDt = 1.0 / 60.0;
// A step longer than this is surely a typo (a frame count given as seconds).
constexpr double kMaxFixedDt = 1.0;
// A step shorter than this is lost in the clock's microseconds and game timers: time would stand still.
constexpr double kMinFixedDt = 0.001;

// Accepts text only if all of it is a decimal number from lo to hi, and leaves out untouched
// otherwise. "12x" stops at the x and is refused, "010" is ten, and a leading space or plus sign
// passes, as strtol() allows both.
bool parseInt(const std::string& text, long lo, long hi, int& out) {
    if (text.empty()) return false;
    // strtol() sets errno on overflow but does not clear it on success, so an old value would make
    // a good number look bad.
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // The range is checked while the value is still a long, so the cast below loses nothing as
    // long as callers keep lo and hi within an int.
    if (errno != 0 || *end != '\0' || value < lo || value > hi) return false;
    out = static_cast<int>(value);
    return true;
}

bool parseSeconds(const std::string& text, double& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // Written as a negated "inside the range" so that NaN is refused too: strtod() accepts "nan",
    // and every ordered comparison with it is false.
    if (errno != 0 || *end != '\0' || !(value >= kMinFixedDt && value <= kMaxFixedDt)) return false;
    out = value;
    return true;
}

}  // namespace

// The names must match the mode constants in GameLaunch.cpp. The list is built once and returned
// by reference, so iterators into it stay valid.
const std::vector<std::string>& playModes() {
    static const std::vector<std::string> modes = {"single-endless", "single-timed", "online-endless",
                                                   "online-timed", "sport"};
    return modes;
}

// Any other name, the empty one included, counts as offline. The answer decides both the default
// clock step below and whether GameLaunch provides a server for a run without a window.
bool isOnlineMode(const std::string& mode) {
    return mode == "online-endless" || mode == "online-timed" || mode == "sport";
}

// This list only settles which names --show accepts; the name itself is passed on to
// showLobbyScreen(), which has to know it as well.
const std::vector<std::string>& lobbyScreens() {
    static const std::vector<std::string> screens = {
        "settings", "rules",        "rules2", "rules3",  "notice",    "quit",         "purchase",
        "invite",   "sport-room",   "sport-invite", "shop", "shop-effects", "shop-buy", "rank",
        "profile",  "profile-edit", "friend", "friend-list", "friend-delete", "friend-requests", "friend-scan",
        "mail",
        "mail-gold", "mail-text", "share"};
    return screens;
}

namespace {

// Built from the compiled-in constants, so the help shows the same default whatever --server says.
std::string defaultServer() {
    return std::string(SnakeManager::kDefaultServerHost) + ":" + std::to_string(SnakeManager::kDefaultServerPort);
}

// "a, b, c": the names as help and errors list them.
std::string nameList(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    return list;
}

std::string playModeList() { return nameList(playModes()); }

// Large enough for any desktop screen, small enough that a surface of it fits in memory.
constexpr long kMaxWindowSide = 8192;
constexpr long kMinWindowSide = 64;

// What one parse has seen so far, beyond the options themselves.
struct ParseState {
    // A reference to the caller's object, so a row's apply function writes its result there
    // directly.
    HostOptions& options;
    // Keeps the default step from replacing one the user asked for.
    bool fixedDtGiven = false;
};

// One command-line option: how the help names and explains it, and what its value does. The table below is
// the one list of options: parsing looks names up in it and the help text is printed from it.
struct HostOption {
    const char* name;
    const char* alias;     // a second spelling, or null
    // This also steers the parser: null makes it refuse a value, anything else makes it demand
    // one. A row that sets it needs `what` as well, which completes the message for a missing
    // value.
    const char* argument;  // how the help names the value; null for an option that takes none
    const char* what;      // the value as an error message asks for it ("a frame count")
    std::vector<std::string> help;  // the help text, one entry per line
    // Takes the value (empty for an option without one); false with `error` set when it is unusable.
    bool (*apply)(const std::string& value, ParseState& state, std::string& error);
    // Instead of `apply`, for an option that names a file or a directory: the field that takes the name,
    // which may be any but the empty one.
    std::string HostOptions::*field = nullptr;
};

// The help's first column: two spaces, then the name and argument padded to this width.
constexpr size_t kHelpColumn = 27;

// Built on first use and kept, so the pointers findOption() returns stay valid. The lambdas
// capture nothing, which lets them be stored as plain function pointers. A row with a null apply
// must set field, because the parser calls apply whenever field is null.
const std::vector<HostOption>& hostOptions() {
    static const std::vector<HostOption> table = {
        {"--headless", nullptr, nullptr, nullptr,
         {"no window: draw into the offscreen software renderer", "(no display needed)"},
         [](const std::string&, ParseState& s, std::string&) {
             s.options.headless = true;
             return true;
         }},
        {"--no-render", nullptr, nullptr, nullptr, {"do not draw at all (simulations, benchmarks)"},
         [](const std::string&, ParseState& s, std::string&) {
             s.options.noRender = true;
             return true;
         }},
        {"--frames", nullptr, "N", "a frame count", {"stop after N frames and print a one-line JSON summary"},
         [](const std::string& value, ParseState& s, std::string& error) {
             // The lower bound of 1 leaves 0 free to mean that no frame count was given, which is
             // how later code reads it.
             if (parseInt(value, 1, 1000000000L, s.options.frames)) return true;
             error = "--frames needs a positive whole number, not \"" + value + "\"";
             return false;
         }},
        {"--fixed-dt", nullptr, "SECONDS", "a number of seconds",
         {"advance the clock by exactly this per frame, 0.001 to 1", "(default with --headless or --no-render: 1/60;",
          "online modes keep the real clock)"},
         [](const std::string& value, ParseState& s, std::string& error) {
             if (!parseSeconds(value, s.options.fixedDt)) {
                 error = "--fixed-dt needs seconds from 0.001 to 1, not \"" + value + "\"";
                 return false;
             }
             // Set only after the value has been accepted.
             s.fixedDtGiven = true;
             return true;
         }},
        {"--raster-threads", nullptr, "N", "a thread count", {"threads that draw a --headless frame (0: automatic)"},
         [](const std::string& value, ParseState& s, std::string& error) {
             // The limit comes from the thread pool's own constant, in the check and in the
             // message, so the two cannot drift apart.
             if (!parseInt(value, 0, engine::RasterThreadPool::kMaxThreads, s.options.rasterThreads)) {
                 error = "--raster-threads needs a whole number from 0 to " +
                         std::to_string(engine::RasterThreadPool::kMaxThreads) + ", not \"" + value + "\"";
                 return false;
             }
             return true;
         }},
        {"--play", nullptr, "MODE", "a mode", {"skip the lobby and start a match: one of", playModeList()},
         [](const std::string& value, ParseState& s, std::string& error) {
             // The value is checked against the list here, so the parser never stores a mode that
             // playModes() lacks.
             const auto& modes = playModes();
             if (std::find(modes.begin(), modes.end(), value) == modes.end()) {
                 error = "--play needs one of " + playModeList() + "; not \"" + value + "\"";
                 return false;
             }
             s.options.playMode = value;
             return true;
         }},
        {"--autoplay", nullptr, nullptr, nullptr,
         {"steer the player's snake with an autopilot that drives", "the joystick by touches"},
         [](const std::string&, ParseState& s, std::string&) {
             s.options.autoplay = true;
             return true;
         }},
        {"--screenshot", nullptr, "FILE[:FRAME]", "a file", {"write that frame (default: the last) as a PNG"},
         [](const std::string& text, ParseState& s, std::string& error) {
             // FILE:FRAME when what follows the last colon is a frame number; otherwise all of it is the file.
             std::string value = text;
             // The last colon is the one that counts: "a:b:30" is file "a:b" at frame 30.
             // "shot:png" and "shot:" have no number after it, so the whole text is the file name.
             size_t colon = value.rfind(':');
             int frame = 0;
             if (colon != std::string::npos && colon + 1 < value.size() &&
                 value.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
                 // The text is known to be all digits here, so only the range can fail:
                 // "shot.png:0" is an error, not a file of that name.
                 if (!parseInt(value.substr(colon + 1), 1, 1000000000L, frame)) {
                     error = "--screenshot frame must be a positive whole number";
                     return false;
                 }
                 value = value.substr(0, colon);
             }
             // Catches an empty argument and also ":30", which has nothing left once the frame is
             // cut off.
             if (value.empty()) {
                 error = "--screenshot needs a file";
                 return false;
             }
             s.options.screenshotFile = value;
             // Still 0 when no frame was named; GameLaunch then uses the --frames count.
             s.options.screenshotFrame = frame;
             return true;
         }},
        {"--data-dir", nullptr, "DIR", "a directory",
         {"the writable directory (default: the user's data", "directory for the game)"}, nullptr,
         &HostOptions::dataDir},
        {"--server", nullptr, "HOST:PORT", "HOST:PORT", {"the lobby server (default: " + defaultServer() + ", or",
                                                      "when nothing answers there, a snake-server started",
                                                      "for this run on loopback)"},
         [](const std::string& value, ParseState& s, std::string& error) {
             // Splitting at the last colon leaves any earlier ones in the host. "lobby:7000" gives
             // host "lobby" and port 7000; ":7000", "lobby:" and "lobby:0" are refused. The host
             // is only required not to be empty.
             size_t colon = value.rfind(':');
             int port = 0;
             if (colon == std::string::npos || colon == 0 || !parseInt(value.substr(colon + 1), 1, 65535, port)) {
                 error = "--server needs HOST:PORT with a port from 1 to 65535, not \"" + value + "\"";
                 return false;
             }
             s.options.serverHost = value.substr(0, colon);
             s.options.serverPort = port;
             return true;
         }},
        {"--package", nullptr, "FILE", "a file",
         {"the installation package (a zip archive) the game reads", "its inviting parent's id from (default: none)"},
         nullptr, &HostOptions::packageFile},
        {"--scan-image", nullptr, "FILE", "a file",
         {"the picture (PNG or JPEG) the QR scanner reads (default:", "the next file dropped onto the window)"},
         nullptr, &HostOptions::scanImage},
        {"--share-page", nullptr, "URL", "SCHEME://HOST:PORT",
         {"the share web page's scheme, host and port (default:", std::string(UI_Share::kDefaultSharePage) + ")"},
         [](const std::string& value, ParseState& s, std::string& error) {
             const size_t scheme = value.find("://");
             if (scheme == std::string::npos || scheme == 0 || scheme + 3 >= value.size() ||
                 value.find_first_of(" ?#\"", scheme + 3) != std::string::npos) {
                 error = "--share-page needs SCHEME://HOST:PORT, not \"" + value + "\"";
                 return false;
             }
             s.options.sharePage = value;
             return true;
         }},
        {"--window", nullptr, "WIDTHxHEIGHT", "WIDTHxHEIGHT",
         {"the window's size in pixels at start (default 1280x720)"},
         [](const std::string& value, ParseState& s, std::string& error) {
             // "1280x720" splits at index 4 into 1280 and 720. A second x, as in "800x600x2",
             // makes the height unreadable and fails. The width is stored before the height is
             // checked, so a refused value may already have changed it.
             size_t x = value.find('x');
             if (x == std::string::npos ||
                 !parseInt(value.substr(0, x), kMinWindowSide, kMaxWindowSide, s.options.windowWidth) ||
                 !parseInt(value.substr(x + 1), kMinWindowSide, kMaxWindowSide, s.options.windowHeight)) {
                 error = "--window needs WIDTHxHEIGHT, each from " + std::to_string(kMinWindowSide) + " to " +
                         std::to_string(kMaxWindowSide) + " pixels, not \"" + value + "\"";
                 return false;
             }
             return true;
         }},
        {"--show", nullptr, "SCREEN", "a screen",
         {"open a lobby screen over the main menu at start: one of", nameList(lobbyScreens())},
         [](const std::string& value, ParseState& s, std::string& error) {
             const auto& screens = lobbyScreens();
             if (std::find(screens.begin(), screens.end(), value) == screens.end()) {
                 error = "--show needs one of " + nameList(screens) + "; not \"" + value + "\"";
                 return false;
             }
             s.options.showScreen = value;
             return true;
         }},
        {"--resources", nullptr, "DIR", "a directory", {"the asset tree (default: the built one)"}, nullptr,
         &HostOptions::resources},
        {"--help", "-h", nullptr, nullptr, {"this text"},
         [](const std::string&, ParseState& s, std::string&) {
             // Only a flag: parsing continues, so a bad option after --help is still reported as
             // an error.
             s.options.help = true;
             return true;
         }},
    };
    return table;
}

// Names must match in full; a shortened option is not found and gives null.
const HostOption* findOption(const std::string& name) {
    for (const HostOption& option : hostOptions())
        if (name == option.name || (option.alias && name == option.alias)) return &option;
    return nullptr;
}

}  // namespace

std::string hostUsage() {
    std::string text = "usage: snake [options]\n";
    for (const HostOption& option : hostOptions()) {
        std::string head = option.name;
        if (option.argument) head += std::string(" ") + option.argument;
        // Pads the head to the help column but keeps at least one space after a longer one.
        // "--screenshot FILE[:FRAME]" has 25 characters, so it gets two spaces to reach 27.
        head.resize(std::max(head.size() + 1, kHelpColumn), ' ');
        // Lines after the first get a blank head of the same width, which keeps the help text in
        // one column.
        for (size_t line = 0; line < option.help.size(); ++line)
            text += "  " + (line == 0 ? head : std::string(kHelpColumn, ' ')) + option.help[line] + "\n";
    }
    return text;
}

// Starts from fresh defaults, so nothing survives from an earlier parse. When it returns false,
// error holds the message and options may be partly filled in, so they should not be used. An
// option given twice keeps its last value.
bool parseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& error) {
    options = HostOptions();
    ParseState state{options};
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        size_t equals = arg.find('=');
        // Only arguments that begin with two dashes are split, and at the first equals sign, so a
        // value may contain more of them. "--play=sport" becomes "--play" and "sport", while
        // "-h=1" stays whole and is unknown.
        if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = arg.substr(equals + 1);
            arg = arg.substr(0, equals);
            inlineValue = true;
        }
        const HostOption* option = findOption(arg);
        if (!option) {
            // Quotes the argument as typed, since arg may have lost its value by now.
            error = "unknown option \"" + std::string(argv[i]) + "\"";
            return false;
        }
        // The flag is tested rather than the value, so "--headless=" is refused even though
        // nothing follows the sign.
        if (!option->argument && inlineValue) {
            error = arg + " takes no value";
            return false;
        }
        if (option->argument && !inlineValue) {
            if (i + 1 >= argc) {
                error = arg + " needs " + option->what;
                return false;
            }
            // The next argument is taken whatever it looks like: "--data-dir --headless" names a
            // directory called "--headless". Advancing i keeps it from being read again as an
            // option.
            value = argv[++i];
        }
        if (option->field) {
            // Such rows have no apply function to check the value, so an empty one, as in
            // "--data-dir=", is caught here.
            if (value.empty()) {
                error = arg + " needs " + option->what;
                return false;
            }
            options.*(option->field) = value;
        } else if (!option->apply(value, state, error)) {
            return false;
        }
    }
    // Checked after the loop because the two options may come in either order. Frame 100 of 100 is
    // allowed, and without --frames there is no last frame to compare with.
    if (options.screenshotFrame > 0 && options.frames > 0 && options.screenshotFrame > options.frames) {
        error = "--screenshot frame " + std::to_string(options.screenshotFrame) + " comes after the last frame (--frames " +
                std::to_string(options.frames) + ")";
        return false;
    }
    // An online match keeps the server's time: it runs on the real clock unless a step is asked for.
    if (!state.fixedDtGiven && (options.headless || options.noRender) && !isOnlineMode(options.playMode))
        options.fixedDt = kDefaultFixedDt;
    // An empty directory is refused above, so empty here means the option was not given. The same
    // holds for the resources below, whose default is a macro that the build has to define.
    if (options.dataDir.empty()) options.dataDir = engine::FileUtils::getDefaultWritablePath();
    if (options.resources.empty()) options.resources = SNAKE_DEFAULT_RESOURCES;
    return true;
}

}  // namespace desktop
