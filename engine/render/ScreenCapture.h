// Saving what the screen shows as a PNG file.
#pragma once

#include <functional>
#include <string>

namespace engine {

class ScreenCapture {
public:
    // Writes the last drawn frame to `path` (straight-alpha RGBA PNG); false, with a log line, when no
    // frame was drawn or the file cannot be written.
    static bool saveScreenshot(const std::string& path);

    // Captures the screen once the current frame has been drawn, into `filename` (a bare or relative name goes
    // to the writable directory), then calls back with the outcome and the full path, on the main thread.
    static void captureScreen(std::function<void(bool succeeded, const std::string& outputFile)> afterCaptured,
                              const std::string& filename);
};

}  // namespace engine
