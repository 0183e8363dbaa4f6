// Fuzz entry point for the picture loader: the input is a file as a resource update could deliver it.
// Whatever it holds, decoding ends, touches only its own memory, and either fails leaving the picture empty
// or gives a picture within the pixel budget whose premultiplied pixels are consistent.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "engine/render/Image.h"

using fuzzsupport::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (fuzzsupport::silenceLog(), true);
    (void)quiet;
    engine::Image image;
    const bool decoded = image.initWithBytes(data, size, "fuzz.png");
    check(decoded != image.empty());
    if (!decoded) return 0;
    check(static_cast<long long>(image.width()) * image.height() <= engine::Image::kMaxPixels);
    check(image.pixels().size() == static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()) * 4);
    for (size_t i = 0; i < image.pixels().size(); i += 4) {
        const uint8_t alpha = image.pixels()[i + 3];
        check(image.pixels()[i] <= alpha && image.pixels()[i + 1] <= alpha && image.pixels()[i + 2] <= alpha);
    }
    return 0;
}

const char* fuzzName() { return "image"; }

size_t fuzzMaxInputSize() { return 16384; }

std::vector<std::string> fuzzSeeds() {
    // Small pictures of the asset pack, the start of a photo (headers and the first scan data), and bare
    // headers that declare sizes beyond the budget.
    std::vector<std::string> seeds = {
        fuzzsupport::resourceBytes("notice.png"),
        fuzzsupport::resourceBytes("ready.png"),
        fuzzsupport::resourceBytes("rule/rule1.jpg", 4096),
        std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\x7f\xff\xff\xff\0\0\0\x02\x08\x06\0\0\0", 29),
        std::string("\xff\xd8\xff\xc0\0\x0b\x08\xff\xff\xff\xff\x01\x01\x11\0", 15),
        "BM this is another format",
    };
    for (const std::string& seed : seeds) check(!seed.empty());
    return seeds;
}
