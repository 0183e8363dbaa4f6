#include "HostOptions.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/io/FileUtils.h"

namespace desktop {
namespace {

constexpr double kDefaultFixedDt = 1.0 / 60.0;
// A step longer than this is surely a typo (a frame count given as seconds).
constexpr double kMaxFixedDt = 1.0;
// A step shorter than this is lost in the clock's microseconds and game timers: time would stand still.
constexpr double kMinFixedDt = 0.001;

bool parseInt(const std::string& text, long lo, long hi, int& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < lo || value > hi) return false;
    out = static_cast<int>(value);
    return true;
}

bool parseSeconds(const std::string& text, double& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !(value >= kMinFixedDt && value <= kMaxFixedDt)) return false;
    out = value;
    return true;
}

}  // namespace

const std::vector<std::string>& playModes() {
    static const std::vector<std::string> modes = {"single-endless", "single-timed", "online-endless",
                                                   "online-timed", "sport"};
    return modes;
}

namespace {
// "a, b, c": the modes as help and errors list them.
std::string playModeList() {
    std::string list;
    for (const std::string& mode : playModes()) list += (list.empty() ? "" : ", ") + mode;
    return list;
}
}  // namespace

std::string hostUsage() {
    return "usage: snake [options]\n"
           "  --headless                 no window: draw into the offscreen software renderer\n"
           "                             (no display needed)\n"
           "  --no-render                do not draw at all (simulations, benchmarks)\n"
           "  --frames N                 stop after N frames and print a one-line JSON summary\n"
           "  --fixed-dt SECONDS         advance the clock by exactly this per frame, 0.001 to 1\n"
           "                             (default with --headless or --no-render: 1/60)\n"
           "  --play MODE                skip the lobby and start a match: one of\n"
           "                             " + playModeList() + "\n"
           "  --autoplay                 steer the player's snake with an autopilot that drives\n"
           "                             the joystick by touches\n"
           "  --screenshot FILE[:FRAME]  write that frame (default: the last) as a PNG\n"
           "  --data-dir DIR             the writable directory (default: the user's data\n"
           "                             directory for the game)\n"
           "  --server HOST:PORT         the lobby server\n"
           "  --resources DIR            the asset tree (default: the built one)\n"
           "  --help                     this text\n";
}

bool parseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& error) {
    options = HostOptions();
    bool fixedDtGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        size_t equals = arg.find('=');
        if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = arg.substr(equals + 1);
            arg = arg.substr(0, equals);
            inlineValue = true;
        }
        auto takeValue = [&](const char* what) {
            if (inlineValue) return true;
            if (i + 1 >= argc) {
                error = arg + " needs " + what;
                return false;
            }
            value = argv[++i];
            return true;
        };
        auto noValue = [&]() {
            if (!inlineValue) return true;
            error = arg + " takes no value";
            return false;
        };

        if (arg == "--help" || arg == "-h") {
            if (!noValue()) return false;
            options.help = true;
        } else if (arg == "--headless") {
            if (!noValue()) return false;
            options.headless = true;
        } else if (arg == "--no-render") {
            if (!noValue()) return false;
            options.noRender = true;
        } else if (arg == "--autoplay") {
            if (!noValue()) return false;
            options.autoplay = true;
        } else if (arg == "--frames") {
            if (!takeValue("a frame count")) return false;
            if (!parseInt(value, 1, 1000000000L, options.frames)) {
                error = "--frames needs a positive whole number, not \"" + value + "\"";
                return false;
            }
        } else if (arg == "--fixed-dt") {
            if (!takeValue("a number of seconds")) return false;
            if (!parseSeconds(value, options.fixedDt)) {
                error = "--fixed-dt needs seconds from 0.001 to 1, not \"" + value + "\"";
                return false;
            }
            fixedDtGiven = true;
        } else if (arg == "--data-dir") {
            if (!takeValue("a directory")) return false;
            if (value.empty()) {
                error = "--data-dir needs a directory";
                return false;
            }
            options.dataDir = value;
        } else if (arg == "--resources") {
            if (!takeValue("a directory")) return false;
            if (value.empty()) {
                error = "--resources needs a directory";
                return false;
            }
            options.resources = value;
        } else if (arg == "--play") {
            if (!takeValue("a mode")) return false;
            const auto& modes = playModes();
            if (std::find(modes.begin(), modes.end(), value) == modes.end()) {
                error = "--play needs one of " + playModeList() + "; not \"" + value + "\"";
                return false;
            }
            options.playMode = value;
        } else if (arg == "--screenshot") {
            if (!takeValue("a file")) return false;
            // FILE:FRAME when what follows the last colon is a frame number; otherwise all of it is the file.
            size_t colon = value.rfind(':');
            int frame = 0;
            if (colon != std::string::npos && colon + 1 < value.size() &&
                value.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
                if (!parseInt(value.substr(colon + 1), 1, 1000000000L, frame)) {
                    error = "--screenshot frame must be a positive whole number";
                    return false;
                }
                value = value.substr(0, colon);
            }
            if (value.empty()) {
                error = "--screenshot needs a file";
                return false;
            }
            options.screenshotFile = value;
            options.screenshotFrame = frame;
        } else if (arg == "--server") {
            if (!takeValue("HOST:PORT")) return false;
            size_t colon = value.rfind(':');
            int port = 0;
            if (colon == std::string::npos || colon == 0 || !parseInt(value.substr(colon + 1), 1, 65535, port)) {
                error = "--server needs HOST:PORT with a port from 1 to 65535, not \"" + value + "\"";
                return false;
            }
            options.serverHost = value.substr(0, colon);
            options.serverPort = port;
        } else {
            error = "unknown option \"" + std::string(argv[i]) + "\"";
            return false;
        }
    }
    if (options.screenshotFrame > 0 && options.frames > 0 && options.screenshotFrame > options.frames) {
        error = "--screenshot frame " + std::to_string(options.screenshotFrame) + " comes after the last frame (--frames " +
                std::to_string(options.frames) + ")";
        return false;
    }
    if (!fixedDtGiven && (options.headless || options.noRender)) options.fixedDt = kDefaultFixedDt;
    if (options.dataDir.empty()) options.dataDir = engine::FileUtils::getDefaultWritablePath();
    if (options.resources.empty()) options.resources = SNAKE_DEFAULT_RESOURCES;
    return true;
}

}  // namespace desktop
