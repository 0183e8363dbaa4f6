// The backends: screen capture to PNG, and the SDL window backend on SDL's dummy video driver (drawing,
// read-back, and the mapping of mouse, fingers, keys and resizes to engine input).
#include "render_support.h"

#include <SDL.h>

#include <cstring>

#include "engine/backend/sdl/SdlBackend.h"
#include "engine/event/KeyCode.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Sprite.h"

using namespace engine;

namespace {

class CaptureTest : public render_test::RenderTest {};

TEST_F(CaptureTest, ScreenshotIsThePngOfTheLastFrame) {
    writePicture("red.png", 20, 10, [](int, int) { return Color4B(255, 0, 0, 255); });
    Sprite* sprite = Sprite::create("red.png");
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(0, 110);  // the top-left corner of the screen
    _scene->addChild(sprite);
    drawFrame();
    std::string path = _dir + "/shot.png";
    ASSERT_TRUE(ScreenCapture::saveScreenshot(path));
    std::vector<uint8_t> bytes = FileUtils::getInstance()->getDataFromFile(path);
    Image image;
    ASSERT_TRUE(image.initWithBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(image.width(), kWidth);
    EXPECT_EQ(image.height(), kHeight);
    const std::vector<uint8_t>& px = image.pixels();
    EXPECT_EQ(px[0], 255) << "top-left is red";
    EXPECT_EQ(px[1], 0);
    EXPECT_EQ(px[(static_cast<size_t>(kHeight - 1) * kWidth) * 4], 0) << "bottom-left is black";
    EXPECT_FALSE(ScreenCapture::saveScreenshot(_dir + "/no/such/folder/shot.png"));
}

TEST_F(CaptureTest, CaptureScreenWritesABareNameToTheWritableDirectory) {
    drawFrame();
    bool called = false, succeeded = false;
    std::string written;
    ScreenCapture::captureScreen([&](bool ok, const std::string& file) {
        called = true;
        succeeded = ok;
        written = file;
    }, "share.png");
    EXPECT_FALSE(called) << "after the frame is drawn, not before";
    drawFrame();
    drawFrame();
    ASSERT_TRUE(called);
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(written, FileUtils::getInstance()->getWritablePath() + "share.png");
    EXPECT_TRUE(FileUtils::getInstance()->isFileExist(written));
}

class SdlBackendTest : public render_test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        Director::getInstance()->reset();
        _backend = std::make_unique<SdlBackend>();
        ASSERT_TRUE(_backend->open(64, 48, "sdl test"));
    }
    void TearDown() override {
        _backend.reset();
        RenderTest::TearDown();
    }
    std::unique_ptr<SdlBackend> _backend;
};

TEST_F(SdlBackendTest, DrawsAndReadsBackTheFrame) {
    EXPECT_EQ(_backend->screenSize(), Size(64, 48));
    writePicture("red.png", 8, 8, [](int, int) { return Color4B(255, 0, 0, 255); });
    Texture2D* texture = TextureCache::getInstance().addImage("red.png");
    ASSERT_NE(texture, nullptr);
    DrawList list;
    Quad q;
    auto vertex = [](float x, float y, float u, float v) {
        Vertex out;
        out.x = x; out.y = y; out.u = u; out.v = v;
        return out;
    };
    q.tl = vertex(10, 10, 0, 0);
    q.bl = vertex(10, 18, 0, 1);
    q.tr = vertex(18, 10, 1, 0);
    q.br = vertex(18, 18, 1, 1);
    list.addQuad(texture, BlendFunc::ALPHA_PREMULTIPLIED, q);
    _backend->render(list, Color4B(0, 0, 255, 255));
    EXPECT_NE(texture->backendHandle(_backend.get()), nullptr) << "uploaded on first use";
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(_backend->readPixels(rgba, w, h));
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 48);
    auto px = [&](int x, int y) { return &rgba[static_cast<size_t>((y * w + x) * 4)]; };
    EXPECT_EQ(px(12, 12)[0], 255);
    EXPECT_EQ(px(12, 12)[2], 0);
    EXPECT_EQ(px(30, 30)[2], 255);
    // Closing frees the handle and tells the texture.
    _backend->close();
    EXPECT_EQ(texture->backendHandle(_backend.get()), nullptr);
}

TEST_F(SdlBackendTest, MouseFingersKeysAndResizesBecomeEngineInput) {
    std::vector<InputEvent> drained;
    _backend->pollEvents(drained);  // whatever the window itself announced
    auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); };
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 5;
    e.button.y = 6;
    push(e);
    e = SDL_Event{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 777;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    push(e);
    e.tfinger.fingerId = 778;
    push(e);
    e.type = SDL_FINGERUP;
    e.tfinger.fingerId = 777;
    push(e);
    e = SDL_Event{};
    e.type = SDL_KEYUP;
    e.key.keysym.sym = SDLK_ESCAPE;
    push(e);
    e = SDL_Event{};
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, "好");
    push(e);

    std::vector<InputEvent> events;
    _backend->pollEvents(events);
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].type, InputEvent::Type::TouchBegan);
    EXPECT_EQ(events[0].id, 0) << "the mouse is touch 0";
    EXPECT_EQ(events[0].point, Vec2(5, 6));
    EXPECT_EQ(events[1].type, InputEvent::Type::TouchBegan);
    EXPECT_EQ(events[1].id, 1);
    EXPECT_EQ(events[1].point, Vec2(32, 12)) << "finger positions scale to the screen";
    EXPECT_EQ(events[2].id, 2) << "a second finger gets its own id";
    EXPECT_EQ(events[3].type, InputEvent::Type::TouchEnded);
    EXPECT_EQ(events[3].id, 1);
    EXPECT_EQ(events[4].type, InputEvent::Type::KeyReleased);
    EXPECT_EQ(events[4].keyCode, static_cast<int>(KeyCode::Back));
    EXPECT_EQ(events[4].keyCode, 6);
    EXPECT_EQ(events[5].type, InputEvent::Type::TextInput);
    EXPECT_EQ(events[5].text, "好");
}

}  // namespace
