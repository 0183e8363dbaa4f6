// Fuzz entry point for the sheet and particle loader: the input is a property list as a resource update
// could deliver it, loaded both as a sprite-frame sheet and as a particle file. A sheet either loads with
// every frame inside its picture or adds nothing; a particle system that loads is run and drawn for a few
// frames through the software rasteriser, whose conversions the sanitizer build watches.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "engine/base/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/render/DrawList.h"
#include "engine/render/Image.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SoftwareRasterizer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

using fuzzsupport::check;

namespace {

const char* const kFile = "fuzz.plist";
const int kSteps = 4;
const float kStep = 0.25f;

// The pictures the seeds name, in the scratch directory, which is the only search path.
void setUp() {
    fuzzsupport::silenceLog();
    const std::string& dir = fuzzsupport::scratchDirectory();
    std::vector<uint8_t> white(40 * 20 * 4, 255);
    check(engine::Image::saveStraightRGBAToPNG(dir + "sheet.png", white.data(), 40, 20));
    check(engine::Image::saveStraightRGBAToPNG(dir + "spark.png", white.data(), 4, 4));
    engine::FileUtils::getInstance()->setSearchPaths({dir});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setUp(), true);
    (void)ready;
    fuzzsupport::writeScratchFile(fuzzsupport::scratchDirectory() + kFile,
                                  std::string(reinterpret_cast<const char*>(data), size));

    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::getInstance();
    if (frames.addSpriteFramesWithFile(kFile)) frames.removeSpriteFramesFromFile(kFile);
    check(!frames.isSpriteFramesWithFileLoaded(kFile));

    if (engine::ParticleSystem* system = engine::ParticleSystem::create(kFile)) {
        check(system->getTotalParticles() >= 1 && system->getTotalParticles() <= 100000);
        system->setRandomSeed(1);
        engine::Image target(32, 32);
        for (int i = 0; i < kSteps; ++i) {
            system->update(kStep);
            check(system->getParticleCount() <= system->getTotalParticles());
            engine::DrawList list;
            system->draw(list, engine::AffineTransform::identity());
            engine::SoftwareRasterizer::draw(target, list);
        }
    }
    engine::AutoreleasePool::getInstance().clear();
    return 0;
}

const char* fuzzName() { return "plist"; }

size_t fuzzMaxInputSize() { return 16384; }

std::vector<std::string> fuzzSeeds() {
    const std::string sheet =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>"
        "<key>a.png</key><dict><key>frame</key><string>{{0,0},{20,10}}</string><key>offset</key>"
        "<string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{20,10}</string></dict>"
        "<key>b.png</key><dict><key>frame</key><string>{{20,0},{20,10}}</string><key>rotated</key><true/></dict>"
        "</dict><key>metadata</key><dict><key>textureFileName</key><string>sheet.png</string></dict></dict></plist>";
    std::string particles = fuzzsupport::resourceBytes("effect/500_sparkle.plist");
    // The shipped file names its own picture; here the scratch one stands in.
    const size_t name = particles.find("<key>textureFileName</key>");
    if (name != std::string::npos) {
        const size_t start = particles.find("<string>", name);
        const size_t end = particles.find("</string>", start);
        if (start != std::string::npos && end != std::string::npos)
            particles.replace(start + 8, end - start - 8, "spark.png");
    }
    std::vector<std::string> seeds = {sheet, particles, fuzzsupport::resourceBytes("effect/002_wudi.plist")};
    for (const std::string& seed : seeds) check(!seed.empty());
    return seeds;
}
