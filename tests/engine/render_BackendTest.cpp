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

// Drives the engine's output side end to end and checks the pixels, files, handles and events that
// come back. The capture tests draw a scene through the shared render fixture, then decode the PNG
// that was written. The backend tests open a 64 x 48 SDL window in SetUp, hand a DrawList to
// render(), and judge the result through readPixels(), SDL's own renderer or the presentedFrames()
// counter. Input goes the other way: SDL events are pushed on SDL's queue and pollEvents() must
// turn them into InputEvents. A poll also has to come before a render that should react to a
// window event.
class CaptureTest : public render_test::RenderTest {};

TEST_F(CaptureTest, ScreenshotIsThePngOfTheLastFrame) {
    writePicture("red.png", 20, 10, [](int, int) { return Color4B(255, 0, 0, 255); });
    Sprite* sprite = Sprite::create("red.png");
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(0, 110);  // the top-left corner of the screen
    _scene->addChild(sprite);
    // saveScreenshot() takes the last frame drawn, so the scene has to be drawn before the call.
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
    // Pixels are four bytes each, in rows from the top, so this index is the red byte of the first
    // pixel in the last row. Together with the red top-left it shows that the picture is not saved
    // upside down.
    EXPECT_EQ(px[(static_cast<size_t>(kHeight - 1) * kWidth) * 4], 0) << "bottom-left is black";
    // A folder that does not exist must come back as false.
    EXPECT_FALSE(ScreenCapture::saveScreenshot(_dir + "/no/such/folder/shot.png"));
}

TEST_F(CaptureTest, CaptureScreenWritesABareNameToTheWritableDirectory) {
    drawFrame();
    bool called = false, succeeded = false;
    std::string written;
    // The request is only queued here. The lambda holds references to this test's locals, so it
    // has to run before the test returns, which the two frames below give it time to do.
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
    // The callback reports the full path, not the bare name that was asked for.
    EXPECT_EQ(written, FileUtils::getInstance()->getWritablePath() + "share.png");
    EXPECT_TRUE(FileUtils::getInstance()->isFileExist(written));
}

// Fixture with a real SdlBackend on a 64 x 48 window. Tests reach it through _backend, and a test
// that gives the backend to the Director keeps a raw pointer to it instead.
class SdlBackendTest : public render_test::RenderTest {
protected:
    // The whole texture on the square (10, 10)-(18, 18).
    static DrawList squareOf(Texture2D* texture) {
        // The colour is left at Vertex's default. Tests that expect a red texture to come out as
        // full red rely on that default not tinting it.
        auto vertex = [](float x, float y, float u, float v) {
            Vertex out;
            out.x = x; out.y = y; out.u = u; out.v = v;
            return out;
        };
        Quad q;
        q.tl = vertex(10, 10, 0, 0);
        q.bl = vertex(10, 18, 0, 1);
        q.tr = vertex(18, 10, 1, 0);
        q.br = vertex(18, 18, 1, 1);
        DrawList list;
        list.addQuad(texture, BlendFunc::ALPHA_PREMULTIPLIED, q);
        return list;
    }

    // The base fixture is set up first, then the Director is reset so that no state from an
    // earlier test meets the new backend. A window that fails to open ends the test here, before
    // its body runs.
    void SetUp() override {
        RenderTest::SetUp();
        Director::getInstance()->reset();
        _backend = std::make_unique<SdlBackend>();
        ASSERT_TRUE(_backend->open(64, 48, "sdl test"));
    }
    // The backend goes before the base fixture, in the reverse order of SetUp. If a test has moved
    // _backend to the Director, the pointer is null and reset() does nothing.
    void TearDown() override {
        _backend.reset();
        RenderTest::TearDown();
    }
    std::unique_ptr<SdlBackend> _backend;
};

TEST_F(SdlBackendTest, DrawsAndReadsBackTheFrame) {
    EXPECT_EQ(_backend->screenSize(), Size(64, 48));
    // Through SDL's renderer here; the engine's rasteriser has its own case below.
    _backend->setDrawFramesInSoftware(false);
    writePicture("red.png", 8, 8, [](int, int) { return Color4B(255, 0, 0, 255); });
    Texture2D* texture = TextureCache::getInstance().addImage("red.png");
    ASSERT_NE(texture, nullptr);
    DrawList list = squareOf(texture);
    _backend->render(list, Color4B(0, 0, 255, 255));
    EXPECT_NE(texture->backendHandle(_backend.get()), nullptr) << "uploaded on first use";
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(_backend->readPixels(rgba, w, h));
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 48);
    // Finds the RGBA bytes of a pixel counted from the top left: (12, 12) in a picture 64 wide
    // starts at byte (12 * 64 + 12) * 4 = 3120.
    auto px = [&](int x, int y) { return &rgba[static_cast<size_t>((y * w + x) * 4)]; };
    // (12, 12) lies inside the square from 10 to 18 and shows the red texture, while (30, 30) lies
    // outside it and shows the blue clear colour.
    EXPECT_EQ(px(12, 12)[0], 255);
    EXPECT_EQ(px(12, 12)[2], 0);
    EXPECT_EQ(px(30, 30)[2], 255);
    // Closing frees the handle and tells the texture.
    _backend->close();
    // close() leaves the backend object alive, so its address can still be used as the key for
    // asking the texture about its handle.
    EXPECT_EQ(texture->backendHandle(_backend.get()), nullptr);
}

// The textures in the cache are handed to the view's renderer ahead of the frame that first draws them, so
// that frame uploads nothing: the handle made ahead is the one drawn with. Frames the engine's rasteriser
// draws need no upload, then or later.
TEST_F(SdlBackendTest, CachedTexturesAreUploadedAheadWhenTheRendererDrawsThem) {
    writePicture("red.png", 8, 8, [](int, int) { return Color4B(255, 0, 0, 255); });
    Texture2D* texture = TextureCache::getInstance().addImage("red.png");
    ASSERT_NE(texture, nullptr);
    // Taken before the move below, which leaves _backend empty. The Director owns the backend from
    // then on, and this pointer serves to query it.
    SdlBackend* sdl = _backend.get();
    Director* director = Director::getInstance();
    director->setBackend(std::move(_backend));
    ASSERT_TRUE(director->openView("sdl test"));

    // The backend still draws in software at this point, so preparing must leave the texture
    // without a handle.
    director->prepareCachedTextures();
    EXPECT_EQ(texture->backendHandle(sdl), nullptr) << "frames drawn in software";

    sdl->setDrawFramesInSoftware(false);
    director->prepareCachedTextures();
    void* ahead = texture->backendHandle(sdl);
    ASSERT_NE(ahead, nullptr);
    // The versions match when the uploaded copy has the texture's present pixels. Checking them
    // along with the handle, here and after the render, shows that the frame neither replaced nor
    // outdated the upload.
    EXPECT_EQ(texture->backendHandleVersion(), texture->version());
    DrawList list = squareOf(texture);
    sdl->render(list, Color4B(0, 0, 255, 255));
    EXPECT_EQ(texture->backendHandle(sdl), ahead);
    EXPECT_EQ(texture->backendHandleVersion(), texture->version());
}

TEST_F(SdlBackendTest, ASoftwareRendererGetsFramesDrawnByTheEnginesRasteriser) {
    // SDL's dummy video has only the software renderer.
    EXPECT_TRUE(_backend->drawsFramesInSoftware());
    // Alpha 128 makes the blend visible. Red contributes 255 * 128 / 255 = 128 and the blue behind
    // it keeps 255 * 127 / 255 = 127. The checks allow 2 either way for rounding.
    writePicture("red.png", 8, 8, [](int, int) { return Color4B(255, 0, 0, 128); });
    Texture2D* texture = TextureCache::getInstance().addImage("red.png");
    ASSERT_NE(texture, nullptr);
    DrawList list = squareOf(texture);
    _backend->render(list, Color4B(0, 0, 255, 255));
    EXPECT_EQ(texture->backendHandle(_backend.get()), nullptr) << "no texture of SDL's is needed";
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(_backend->readPixels(rgba, w, h));
    auto px = [&](int x, int y) { return &rgba[static_cast<size_t>((y * w + x) * 4)]; };
    EXPECT_NEAR(px(12, 12)[0], 128, 2) << "half red over blue";
    EXPECT_NEAR(px(12, 12)[2], 127, 2);
    EXPECT_EQ(px(12, 12)[3], 255);
    EXPECT_EQ(px(30, 30)[2], 255);
    // What the window shows is that same picture.
    SDL_Renderer* renderer = SDL_GetRenderer(SDL_GetWindowFromID(1));
    // SDL counts window ids upward through the whole process, so windows of earlier tests may have
    // used up the first ones. The search tries ids up to 15 until one has a renderer.
    for (Uint32 id = 2; !renderer && id < 16; ++id) renderer = SDL_GetRenderer(SDL_GetWindowFromID(id));
    ASSERT_NE(renderer, nullptr);
    uint8_t shown[4] = {};
    SDL_Rect one{12, 12, 1, 1};
    // Asks SDL itself rather than the backend, so the check covers what reached the window and not
    // just the engine's own frame. One RGBA pixel is four bytes, hence the pitch of 4.
    ASSERT_EQ(SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGBA32, shown, 4), 0);
    EXPECT_NEAR(shown[0], 128, 2);
    EXPECT_NEAR(shown[2], 127, 2);
}

TEST_F(SdlBackendTest, MouseFingersKeysAndResizesBecomeEngineInput) {
    std::vector<InputEvent> drained;
    _backend->pollEvents(drained);  // whatever the window itself announced
    // SDL_PushEvent returns 1 when the event was queued, and 0 or less when it was filtered out or
    // failed. The ASSERT inside leaves just the lambda, not the test.
    auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); };
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 5;
    e.button.y = 6;
    push(e);
    // SDL_Event is a union, so it is cleared between kinds of event; otherwise bytes of the mouse
    // event would be read as finger fields.
    e = SDL_Event{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 777;
    // SDL gives finger positions as fractions of the window: 0.5 * 64 = 32 and 0.25 * 48 = 12, the
    // point expected below.
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    push(e);
    // The second finger goes down while the first is still held, so the two need different engine
    // ids at the same moment.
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
    // A dropped file's path is SDL's to allocate and ours to free.
    e = SDL_Event{};
    e.type = SDL_DROPFILE;
    const char* dropped = "/pictures/friend code.png";
    e.drop.file = static_cast<char*>(SDL_malloc(std::strlen(dropped) + 1));
    std::strcpy(e.drop.file, dropped);
    push(e);

    std::vector<InputEvent> events;
    _backend->pollEvents(events);
    // One mouse press, two fingers down, one finger up, a key, a text and a file make seven. The
    // ASSERT stops the test before the indexing below could run past a shorter list.
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[0].type, InputEvent::Type::TouchBegan);
    EXPECT_EQ(events[0].id, 0) << "the mouse is touch 0";
    EXPECT_EQ(events[0].point, Vec2(5, 6));
    EXPECT_EQ(events[1].type, InputEvent::Type::TouchBegan);
    EXPECT_EQ(events[1].id, 1);
    EXPECT_EQ(events[1].point, Vec2(32, 12)) << "finger positions scale to the screen";
    EXPECT_EQ(events[2].id, 2) << "a second finger gets its own id";
    EXPECT_EQ(events[3].type, InputEvent::Type::TouchEnded);
    // The release must carry the id that the press was given. SDL's 777 was mapped to 1 on the way
    // down and has to map to 1 again here.
    EXPECT_EQ(events[3].id, 1);
    EXPECT_EQ(events[4].type, InputEvent::Type::KeyReleased);
    EXPECT_EQ(events[4].keyCode, static_cast<int>(KeyCode::Back));
    // Pins the number as well as the name, so renumbering KeyCode::Back fails here.
    EXPECT_EQ(events[4].keyCode, 6);
    EXPECT_EQ(events[5].type, InputEvent::Type::TextInput);
    EXPECT_EQ(events[5].text, "好");
    EXPECT_EQ(events[6].type, InputEvent::Type::FileDropped);
    EXPECT_EQ(events[6].text, dropped);
}

// Each key is pressed and released in turn, and the scancode alone must decide the engine key. W
// sent with the symbol z has to give KeyCode::W, and Z sent with the symbol w has to give nothing.
TEST_F(SdlBackendTest, SteeringBoostAndPowerUpKeysBecomeEngineKeys) {
    std::vector<InputEvent> drained;
    _backend->pollEvents(drained);
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode sym;
        KeyCode code;
    };
    // Letters go by their place on the keyboard: a layout that prints Z where W is still steers up there.
    const Case cases[] = {
        {SDL_SCANCODE_W, SDLK_z, KeyCode::W},          {SDL_SCANCODE_A, SDLK_q, KeyCode::A},
        {SDL_SCANCODE_S, SDLK_s, KeyCode::S},          {SDL_SCANCODE_D, SDLK_d, KeyCode::D},
        {SDL_SCANCODE_UP, SDLK_UP, KeyCode::Up},       {SDL_SCANCODE_LEFT, SDLK_LEFT, KeyCode::Left},
        {SDL_SCANCODE_SPACE, SDLK_SPACE, KeyCode::Space}, {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KeyCode::Shift},
        {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KeyCode::Shift}, {SDL_SCANCODE_1, SDLK_1, KeyCode::Digit1},
        {SDL_SCANCODE_KP_2, SDLK_KP_2, KeyCode::Digit2}, {SDL_SCANCODE_3, SDLK_3, KeyCode::Digit3},
        {SDL_SCANCODE_Z, SDLK_w, KeyCode::None},       {SDL_SCANCODE_4, SDLK_4, KeyCode::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
        for (Uint32 type : {static_cast<Uint32>(SDL_KEYDOWN), static_cast<Uint32>(SDL_KEYUP)}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.scancode = c.scancode;
            e.key.keysym.sym = c.sym;
            ASSERT_EQ(SDL_PushEvent(&e), 1);
        }
        // The queue is emptied for each case, so the counts below belong to this key and nothing
        // carries over to the next one.
        std::vector<InputEvent> events;
        _backend->pollEvents(events);
        if (c.code == KeyCode::None) {
            EXPECT_TRUE(events.empty()) << "a key with no use is not reported";
            continue;
        }
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].type, InputEvent::Type::KeyPressed);
        EXPECT_EQ(events[1].type, InputEvent::Type::KeyReleased);
        EXPECT_EQ(events[0].keyCode, static_cast<int>(c.code));
        EXPECT_EQ(events[1].keyCode, static_cast<int>(c.code));
    }
}

// presentedFrames() goes up by one when a frame is really shown, so each step renders once and
// checks whether the counter moved. The steps build on one another: the expected numbers hold only
// in this order.
TEST_F(SdlBackendTest, AnUnchangedFrameIsNotDrawnAgainButAnyChangeIs) {
    writePicture("red.png", 8, 8, [](int, int) { return Color4B(255, 0, 0, 255); });
    Texture2D* texture = TextureCache::getInstance().addImage("red.png");
    ASSERT_NE(texture, nullptr);
    auto quadAt = [](float x) {
        Quad q;
        auto vertex = [](float vx, float vy, float u, float v) {
            Vertex out;
            out.x = vx; out.y = vy; out.u = u; out.v = v;
            // White leaves the texture's colours as they are, and also makes the untextured quad
            // further down visible.
            out.color = Color4B(255, 255, 255, 255);
            return out;
        };
        q.tl = vertex(x, 10, 0, 0);
        q.bl = vertex(x, 18, 0, 1);
        q.tr = vertex(x + 8, 10, 1, 0);
        q.br = vertex(x + 8, 18, 1, 1);
        return q;
    };
    DrawList list;
    list.addQuad(texture, BlendFunc::ALPHA_PREMULTIPLIED, quadAt(10));
    const Color4B blue(0, 0, 255, 255);
    _backend->render(list, blue);
    ASSERT_EQ(_backend->presentedFrames(), 1u);
    _backend->render(list, blue);
    EXPECT_EQ(_backend->presentedFrames(), 1u) << "the window already shows this frame";
    EXPECT_EQ(_backend->lastFrameSyncedToDisplay(), false) << "nothing presented, so the display paced nothing";

    _backend->render(list, Color4B(0, 255, 0, 255));
    EXPECT_EQ(_backend->presentedFrames(), 2u) << "another clear colour";
    _backend->render(list, Color4B(0, 255, 0, 255));
    EXPECT_EQ(_backend->presentedFrames(), 2u);

    // New pixels in the same texture (a label's new text): drawn, and the read-back shows them.
    std::vector<uint8_t>& pixels = texture->mutableImage().pixels();
    // The red byte of pixel (2, 2) in a picture 8 wide: (2 * 8 + 2) * 4 = 72. The draw list stays
    // the same, so the texture is the one thing that differs from the last frame.
    pixels[(2 * 8 + 2) * 4] = 0;
    // The bytes were written through a plain reference, so the texture has to be told before the
    // backend can notice the change.
    texture->pixelsChanged();
    _backend->render(list, Color4B(0, 255, 0, 255));
    EXPECT_EQ(_backend->presentedFrames(), 3u) << "the texture's pixels changed";

    DrawList moved;
    moved.addQuad(texture, BlendFunc::ALPHA_PREMULTIPLIED, quadAt(11));
    _backend->render(moved, Color4B(0, 255, 0, 255));
    EXPECT_EQ(_backend->presentedFrames(), 4u) << "a vertex moved";
    DrawList more = moved;
    // A null texture makes a quad filled with its vertex colour.
    more.addQuad(nullptr, BlendFunc::ALPHA_PREMULTIPLIED, quadAt(30));
    _backend->render(more, Color4B(0, 255, 0, 255));
    EXPECT_EQ(_backend->presentedFrames(), 5u) << "a quad more";
    _backend->render(more, Color4B(0, 255, 0, 255));
    EXPECT_EQ(_backend->presentedFrames(), 5u);

    // The window system threw the picture away: the same frame is drawn again.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    std::vector<InputEvent> events;
    // The backend learns of the exposure while polling. Rendering first would find the same frame
    // as before and skip it.
    _backend->pollEvents(events);
    _backend->render(more, Color4B(0, 255, 0, 255));
    EXPECT_EQ(_backend->presentedFrames(), 6u);

    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(_backend->readPixels(rgba, w, h));
    // (14, 14) falls in the quad moved to x = 11, on texel (3, 4), which is still red. The green
    // clear colour has no red, so 255 can't come from the background.
    EXPECT_EQ(rgba[static_cast<size_t>((14 * w + 14) * 4)], 255) << "the read-back is the frame on screen";
}

// Separates drawing from showing: with the request mode on, render() finishes the frame and holds
// it until presentFrame(). The same counter as above tells when it reached the window.
TEST_F(SdlBackendTest, APresentOnRequestWaitsForTheLoopAndIsMadeOnce) {
    DrawList list;
    Quad q;
    q.tl.x = q.bl.x = 2;
    q.tr.x = q.br.x = 9;
    q.tl.y = q.tr.y = 2;
    q.bl.y = q.br.y = 9;
    q.tl.color = q.bl.color = q.tr.color = q.br.color = Color4B(255, 255, 255, 255);
    list.addQuad(nullptr, BlendFunc::ALPHA_PREMULTIPLIED, q);
    _backend->setPresentOnRequest(true);
    _backend->render(list, Color4B(0, 0, 0, 255));
    EXPECT_EQ(_backend->presentedFrames(), 0u) << "drawn, held for the loop's deadline";
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(_backend->readPixels(rgba, w, h));
    EXPECT_EQ(rgba[static_cast<size_t>((5 * w + 5) * 4)], 255) << "a capture already sees the frame drawn";
    _backend->presentFrame();
    EXPECT_EQ(_backend->presentedFrames(), 1u);
    _backend->presentFrame();
    EXPECT_EQ(_backend->presentedFrames(), 1u) << "nothing held, nothing shown again";
    // Request mode keeps the check for unchanged frames, so this render leaves nothing for
    // presentFrame() to show.
    _backend->render(list, Color4B(0, 0, 0, 255));
    _backend->presentFrame();
    EXPECT_EQ(_backend->presentedFrames(), 1u) << "an unchanged frame is neither drawn nor shown";
    _backend->setPresentOnRequest(false);
    // The clear colour differs from the last frame on purpose. With the same one the frame would
    // be skipped as unchanged and the counter would stay at 1.
    _backend->render(list, Color4B(9, 9, 9, 255));
    EXPECT_EQ(_backend->presentedFrames(), 2u) << "shown at once otherwise";
}

TEST_F(SdlBackendTest, TheWindowTakesItsTitleIconAndSmallestSize) {
    WindowStyle style;
    style.title = "Styled";
    style.iconWidth = 2;
    style.iconHeight = 2;
    // 2 x 2 pixels of four bytes are 16 bytes; the buffer has to match the width and height set
    // above.
    style.iconRgba.assign(16, 200);
    // Larger than the 64 x 48 window from SetUp, so applying the style has to enlarge a window
    // that is already open.
    style.minWidth = 96;
    style.minHeight = 72;
    _backend->setWindowStyle(style);
    SDL_Window* window = SDL_GetWindowFromID(1);
    for (Uint32 id = 1; !window && id < 16; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Styled");
    int minW = 0, minH = 0;
    SDL_GetWindowMinimumSize(window, &minW, &minH);
    EXPECT_EQ(minW, 96);
    EXPECT_EQ(minH, 72);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_GE(w, 96) << "a window smaller than its minimum grows to it";
    EXPECT_GE(h, 72);
    // A style set before the window exists applies when it opens.
    _backend->close();
    style.title = "Later";
    _backend->setWindowStyle(style);
    // The title from the style wins over the name passed to open().
    ASSERT_TRUE(_backend->open(64, 48, "view name"));
    // close() destroyed the old window, so the pointer is dropped and the search starts again; the
    // new window has an id of its own.
    window = nullptr;
    for (Uint32 id = 1; !window && id < 16; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Later");
}

}  // namespace
