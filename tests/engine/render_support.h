// A fixture for pixel tests of the drawing code: the offscreen backend on a small screen whose design
// size equals its pixel size, a running scene, a temporary resource folder for pictures the test draws
// itself, and helpers to read what the last frame showed.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>
#include <functional>
#include <memory>
#include <string>

#include "engine/backend/Backend.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "TempDir.h"

namespace render_test {

// The plain colours the pixel tests paint their pictures with.
const engine::Color4B kRed(255, 0, 0, 255);
const engine::Color4B kGreen(0, 255, 0, 255);
const engine::Color4B kBlue(0, 0, 255, 255);
const engine::Color4B kWhite(255, 255, 255, 255);

class RenderTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 120;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        _scratch = std::make_unique<testsupport::TempDir>("render_test");
        ASSERT_FALSE(_scratch->path().empty());
        _dir = _scratch->path();
        engine::FileUtils::getInstance()->reset();
        engine::FileUtils::getInstance()->setSearchPaths({_dir});
        engine::FileUtils::getInstance()->setWritablePath(_dir + "/writable");
        engine::Director* director = engine::Director::getInstance();
        director->reset();
        director->setBackend(engine::createBackend("offscreen"));
        director->setFrameSize(kWidth, kHeight);
        director->setDesignResolutionSize(kWidth, kHeight, engine::ResolutionPolicy::SHOW_ALL);
        ASSERT_TRUE(director->openView("render test"));
        director->setClearColor(engine::Color4B(0, 0, 0, 255));
        _scene = engine::Scene::create();
        director->runWithScene(_scene);
    }

    void TearDown() override {
        engine::Director::getInstance()->reset();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::FileUtils::getInstance()->reset();
        _scratch.reset();
    }

    // Writes a straight-alpha PNG into the resource folder, one colour per pixel (x right, y down).
    void writePicture(const std::string& name, int w, int h, const std::function<engine::Color4B(int, int)>& colourAt) {
        std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                engine::Color4B c = colourAt(x, y);
                uint8_t* p = &rgba[static_cast<size_t>((y * w + x) * 4)];
                p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a;
            }
        ASSERT_TRUE(engine::Image::saveStraightRGBAToPNG(_dir + "/" + name, rgba.data(), w, h));
    }
    void writeFile(const std::string& name, const std::string& text) {
        ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(text, _dir + "/" + name));
    }

    // Runs one frame and keeps what it drew.
    void drawFrame(float dt = 1.f / 60.f) {
        engine::Director::getInstance()->step(dt);
        int w = 0, h = 0;
        ASSERT_TRUE(engine::Director::getInstance()->getBackend()->readPixels(_pixels, w, h));
        ASSERT_EQ(w, kWidth);
        ASSERT_EQ(h, kHeight);
    }
    // The pixel at design point (x, y), y up, as the last frame showed it (straight alpha).
    engine::Color4B at(int x, int y) const {
        int row = kHeight - 1 - y;
        const uint8_t* p = &_pixels[static_cast<size_t>((row * kWidth + x) * 4)];
        return engine::Color4B(p[0], p[1], p[2], p[3]);
    }
    // Pixels in the design rectangle [x0, x1) × [y0, y1) for which `test` holds.
    int count(int x0, int y0, int x1, int y1, const std::function<bool(const engine::Color4B&)>& test) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += test(at(x, y)) ? 1 : 0;
        return n;
    }
    static bool isBlack(const engine::Color4B& c) { return c.r < 8 && c.g < 8 && c.b < 8; }

    std::unique_ptr<testsupport::TempDir> _scratch;
    std::string _dir;
    engine::Scene* _scene = nullptr;
    std::vector<uint8_t> _pixels;
};

inline ::testing::AssertionResult colourNear(const engine::Color4B& actual, const engine::Color4B& expected, int tolerance = 2) {
    auto d = [](int a, int b) { return a > b ? a - b : b - a; };
    if (d(actual.r, expected.r) <= tolerance && d(actual.g, expected.g) <= tolerance && d(actual.b, expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b)
                                         << ") expected (" << int(expected.r) << "," << int(expected.g) << ","
                                         << int(expected.b) << ")";
}

}  // namespace render_test
