/*
 * Answers a scan request by decoding the QR code in a picture file and posting the result through
 * the bridge. A request arrives through the registered bridge method and is answered at once when
 * a picture is chosen; otherwise a flag is raised and the next dropped file triggers the answer.
 * The chosen path and that flag are shared by the static methods, and uninstall clears both.
 */
#include "DesktopQrScanner.h"

#include <zbar.h>

#include <cstdint>
#include <vector>

#include "engine/base/Log.h"
#include "engine/bridge/Bridge.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "platform/QrScanBridge.h"

namespace desktop {
namespace {

// Stays set after a scan, so later scans read the same file again until a drop or choosePicture
// replaces it.
std::string s_picture;
bool s_waiting = false;

// ITU-R BT.601 luma weights in 1/256, over a white background: a transparent pixel reads as paper, the
// way a printed code reads to a camera.
uint8_t lumaOnWhite(const uint8_t* premultiplied) {
    // The channels are premultiplied, so adding 255 minus alpha completes the blend over white:
    // black at alpha 128 gives 0 + 127 = 127, and a fully transparent pixel gives 255.
    const int white = 255 - premultiplied[3];
    const int r = premultiplied[0] + white;
    const int g = premultiplied[1] + white;
    const int b = premultiplied[2] + white;
    // The weights sum to 256, so pure white stays 255 after the shift and the result fits a byte.
    return static_cast<uint8_t>((77 * r + 150 * g + 29 * b) >> 8);
}

}  // namespace

void DesktopQrScanner::install() {
    engine::Bridge::getInstance()->registerStaticMethod(
        QrScanBridge::kToolsClass, QrScanBridge::kStartMethod, QrScanBridge::kVoidSignature,
        [](const engine::BridgeArgs&) {
            startScan();
            return engine::BridgeValue();
        });
}

void DesktopQrScanner::uninstall() {
    engine::Bridge::getInstance()->unregisterStaticMethod(QrScanBridge::kToolsClass, QrScanBridge::kStartMethod,
                                                          QrScanBridge::kVoidSignature);
    s_picture.clear();
    s_waiting = false;
}

void DesktopQrScanner::choosePicture(const std::string& path) { s_picture = path; }

const std::string& DesktopQrScanner::chosenPicture() { return s_picture; }

bool DesktopQrScanner::isWaiting() { return s_waiting; }

void DesktopQrScanner::onFileDropped(const std::string& path) {
    s_picture = path;
    if (!s_waiting) return;
    // Cleared before answering, so one request gets one answer and a further drop only changes the
    // picture.
    s_waiting = false;
    answer();
}

void DesktopQrScanner::startScan() {
    if (s_picture.empty()) {
        s_waiting = true;
        engine::log("scanner: drop a picture of a QR code onto the window");
        return;
    }
    answer();
}

void DesktopQrScanner::answer() {
    std::optional<std::string> text = readQrCode(s_picture);
    engine::Bridge::getInstance()->postMessage(QrScanBridge::kScanMessageId,
                                               std::string(text ? kFoundStatus : kNothingStatus), text);
}

std::optional<std::string> DesktopQrScanner::readQrCode(const std::string& path) {
    bool ok = false;
    const std::vector<uint8_t> bytes = engine::FileUtils::getInstance()->getDataFromFile(path, &ok);
    if (!ok || bytes.empty()) {
        engine::log("scanner: cannot read %s", path.c_str());
        return std::nullopt;
    }
    engine::Image picture;
    if (!picture.initWithBytes(bytes.data(), bytes.size(), path)) return std::nullopt;

    const int width = picture.width();
    const int height = picture.height();
    std::vector<uint8_t> grey(static_cast<size_t>(width) * static_cast<size_t>(height));
    const uint8_t* rgba = picture.pixels().data();
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = lumaOnWhite(rgba + i * 4);

    zbar::zbar_image_scanner_t* scanner = zbar::zbar_image_scanner_create();
    // Only QR codes: a stray bar code in the picture is no add-friend link.
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    // Must follow the call that disables every code type; in the reverse order QR would be
    // switched off again.
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::zbar_image_t* image = zbar::zbar_image_create();
    zbar::zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(image, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // The scanner only reads the buffer; no cleanup handler, since `grey` outlives the image.
    zbar::zbar_image_set_data(image, grey.data(), grey.size(), nullptr);

    std::optional<std::string> text;
    // Zero means no symbol and a negative result an error; both leave text unset.
    if (zbar::zbar_scan_image(scanner, image) > 0) {
        for (const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(image); symbol;
             symbol = zbar::zbar_symbol_next(symbol)) {
            if (zbar::zbar_symbol_get_type(symbol) != zbar::ZBAR_QRCODE) continue;
            const char* data = zbar::zbar_symbol_get_data(symbol);
            // Copied by explicit length because a QR payload can hold zero bytes, and copied now
            // because the symbol's data goes when the image is destroyed below. An empty payload
            // still sets text, so answer() reports it as found.
            text = std::string(data ? data : "", zbar::zbar_symbol_get_data_length(symbol));
            break;
        }
    }
    zbar::zbar_image_destroy(image);
    zbar::zbar_image_scanner_destroy(scanner);
    if (!text) engine::log("scanner: no QR code in %s", path.c_str());
    return text;
}

}  // namespace desktop
