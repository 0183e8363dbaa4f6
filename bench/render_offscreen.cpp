// One offscreen frame at 1280 x 720: 2,000 sprites from one sheet (a field of food) and 50 labels, drawn
// by the software rasteriser. Reports the median milliseconds per frame and the draw batches per frame, with
// the rasteriser's default threads and with one thread (argument 1), which shows what the inner loops alone
// are worth.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/backend/Backend.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/RasterThreadPool.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// Builds a fixed scene in an offscreen window and times how long the director takes to step
// through it. A generated sprite sheet is written to a temporary directory, loaded through the
// file search path, and shared by the food sprites. Setup and one untimed step come before the
// measuring loop; each pass then nudges one sprite, times one step and notes the batch count. The
// director, the caches and the thread pool are shared by successive runs, so a completed run
// resets or clears the first two, while a scope guard restores the pool's thread count.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;
constexpr int kSprites = 2000;
constexpr int kLabels = 50;
// The disc's centre and radii in writeSheet, and the {32,32} sizes in its plist, are written out
// for this value and must change with it.
constexpr int kFrameSize = 32;
constexpr int kFramesPerRow = 8;

// A sheet of 16 round food pictures, written as PNG and plist like the asset pack's.
std::string writeSheet(const std::string& dir) {
    // The sheet is 256 pixels square; 16 frames fill its top two rows and the rest stays
    // transparent.
    const int side = kFrameSize * kFramesPerRow;
    std::vector<uint8_t> rgba(static_cast<size_t>(side * side * 4), 0);
    std::string frames;
    for (int f = 0; f < 16; ++f) {
        int ox = (f % kFramesPerRow) * kFrameSize, oy = (f / kFramesPerRow) * kFrameSize;
        for (int y = 0; y < kFrameSize; ++y)
            for (int x = 0; x < kFrameSize; ++x) {
                // Pixel indices run from 0 to 31, so 15.5 is the exact middle and the disc comes
                // out symmetrical.
                float dx = x - 15.5f, dy = y - 15.5f;
                float d = std::sqrt(dx * dx + dy * dy);
                // Opaque up to radius 14, then a two-pixel fade for a soft edge: distance 15 gives
                // alpha 127, and 16 or more gives 0.
                uint8_t a = d < 14.f ? 255 : (d < 16.f ? static_cast<uint8_t>((16.f - d) * 127.f) : 0);
                // Row-major offset, four bytes a pixel: frame 9 starts at x 32, y 32, hence at
                // byte (32 * 256 + 32) * 4 = 32896.
                uint8_t* p = &rgba[static_cast<size_t>(((oy + y) * side + ox + x) * 4)];
                p[0] = static_cast<uint8_t>(60 + f * 12);
                p[1] = static_cast<uint8_t>(200 - f * 8);
                p[2] = static_cast<uint8_t>(120 + (f % 3) * 40);
                p[3] = a;
            }
        frames += "<key>node" + std::to_string(f) + ".png</key><dict><key>frame</key><string>{{" + std::to_string(ox) +
                  "," + std::to_string(oy) + "},{32,32}}</string><key>offset</key><string>{0,0}</string>"
                  "<key>rotated</key><false/><key>sourceSize</key><string>{32,32}</string></dict>";
    }
    Image::saveStraightRGBAToPNG(dir + "/node.png", rgba.data(), side, side);
    std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" +
                        frames + "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                        "<key>textureFileName</key><string>node.png</string></dict></dict></plist>";
    FileUtils::getInstance()->writeStringToFile(plist, dir + "/node.plist");
    // A bare name, found only because the caller has already made dir the search path.
    return "node.plist";
}

void BM_OffscreenFrame(benchmark::State& state) {
    RasterThreadPool& pool = RasterThreadPool::shared();
    // The pool's own count comes back however this run ends.
    struct Restore {
        RasterThreadPool& pool;
        int threads;
        ~Restore() { pool.setThreadCount(threads); }
    } restore{pool, pool.threadCount()};
    // Argument 0 leaves the pool's current count untouched.
    if (state.range(0) > 0) pool.setThreadCount(static_cast<int>(state.range(0)));
    std::string templ = (std::filesystem::temp_directory_path() / "bench_render_XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> pattern(templ.begin(), templ.end());
    pattern.push_back('\0');
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary directory");
        return;
    }
    std::string dir = pattern.data();
    FileUtils::getInstance()->setSearchPaths({dir});
    Director* director = Director::getInstance();
    director->reset();
    director->setBackend(createBackend("offscreen"));
    director->setFrameSize(kScreenWidth, kScreenHeight);
    director->setDesignResolutionSize(kScreenWidth, kScreenHeight, ResolutionPolicy::SHOW_ALL);
    if (!director->openView("bench")) {
        state.SkipWithError("offscreen backend did not open");
        return;
    }
    SpriteFrameCache::getInstance().addSpriteFramesWithFile(writeSheet(dir));

    Scene* scene = Scene::create();
    Node* food = Node::create();
    scene->addChild(food);
    // The fixed seed gives both thread settings the same layout, so their times can be compared.
    std::mt19937 random(1);
    std::uniform_real_distribution<float> x(0.f, kScreenWidth), y(0.f, kScreenHeight), scale(0.4f, 1.0f);
    std::vector<Sprite*> sprites;
    for (int i = 0; i < kSprites; ++i) {
        Sprite* sprite = Sprite::createWithSpriteFrameName("node" + std::to_string(i % 16) + ".png");
        sprite->setPosition(x(random), y(random));
        sprite->setScale(scale(random));
        food->addChild(sprite);
        sprites.push_back(sprite);
    }
    for (int i = 0; i < kLabels; ++i) {
        // Every fifth label has Chinese text, so glyphs beyond ASCII are drawn too; label 7 reads
        // "Player 7: 149".
        std::string text = (i % 5 == 0 ? "玩家" : "Player ") + std::to_string(i) + ": " + std::to_string(100 + i * 7);
        Label* label = Label::createWithSystemFont(text, "Arial", 18.f + static_cast<float>(i % 4) * 2.f);
        label->setPosition(x(random), y(random));
        scene->addChild(label, 10);
    }
    director->runWithScene(scene);
    // Work done only on the first frame stays out of the samples.
    director->step(1.f / 60.f);

    std::vector<double> frameMs;
    size_t batches = 0;
    int frame = 0;
    for (auto _ : state) {
        // Food drifts a little, so every frame really redraws a changed scene.
        Sprite* moved = sprites[static_cast<size_t>(frame++ % kSprites)];
        moved->setPosition(moved->getPosition() + Vec2(1.f, 0.f));
        // The clock starts after the sprite has moved, so median_ms covers the step alone, whereas
        // the library's own time includes the move.
        auto start = std::chrono::steady_clock::now();
        director->step(1.f / 60.f);
        auto end = std::chrono::steady_clock::now();
        frameMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        // Overwritten on each pass, so the counter reports the last frame's batches, not an
        // average.
        batches = director->getDrawList().batches().size();
    }
    std::sort(frameMs.begin(), frameMs.end());
    // With an even number of samples this takes the upper middle one: of four, the third smallest.
    state.counters["median_ms"] = frameMs.empty() ? 0.0 : frameMs[frameMs.size() / 2];
    state.counters["batches_per_frame"] = static_cast<double>(batches);
    state.counters["sprites"] = kSprites;
    state.counters["labels"] = kLabels;
    // Read while the run's setting still holds; restore puts the old count back only on return.
    state.counters["threads"] = pool.threadCount();

    director->reset();
    SpriteFrameCache::getInstance().removeSpriteFrames();
    TextureCache::getInstance().removeAllTextures();
    // With an error code passed in, a failed removal is ignored instead of throwing.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

// 0: the rasteriser's default thread count; 1: everything on the calling thread.
BENCHMARK(BM_OffscreenFrame)->ArgName("threads")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
