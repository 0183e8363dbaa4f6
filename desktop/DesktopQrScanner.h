// The desktop's QR scanner. A desktop has no camera: the scanner reads a QR code from a picture file
// instead, with the zbar decoder. The picture is the one given with --scan-image, or the last file dropped
// onto the window. A scan started with no picture chosen waits for the next drop; a scan answers through
// the platform's messaging library as the phone's scanner does (message id 1, status "1" and the decoded
// text, or status "0" and no text when the picture holds no readable code).
#pragma once

#include <optional>
#include <string>

namespace desktop {

class DesktopQrScanner {
public:
    static constexpr const char* kFoundStatus = "1";
    static constexpr const char* kNothingStatus = "0";

    // Registers the scanner's start method with the bridge; uninstall also forgets the chosen picture.
    static void install();
    static void uninstall();

    // The picture the next scans read (--scan-image, or a drop).
    static void choosePicture(const std::string& path);
    static const std::string& chosenPicture();
    // A file dropped onto the window: it becomes the chosen picture, and a scan waiting for one is answered.
    static void onFileDropped(const std::string& path);
    static bool isWaiting();

    // The text of the first QR code in a PNG or JPEG file; nothing (with a log line saying why) when the
    // file cannot be read, is not a picture, or holds no readable QR code.
    static std::optional<std::string> readQrCode(const std::string& path);

private:
    // The bridge's start method: answer now from the chosen picture, or wait for a drop.
    static void startScan();
    static void answer();
};

}  // namespace desktop
