// The desktop's scanner and clipboard: zbar reads the code our encoder writes, a picture without a code
// or a file that is no picture reads as nothing, a scan answers from --scan-image or waits for a file
// dropped onto the window, and the copy action reaches SDL's clipboard or, headless, only says why not.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "DesktopPlatform.h"
#include "DesktopQrScanner.h"
#include "EngineHarness.h"
#include "GameLaunch.h"
#include "engine/backend/Backend.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Director.h"
#include "platform/PhoneUtils.h"
#include "platform/QrEncoder.h"
#include "platform/QrScanBridge.h"

namespace {

using desktop::DesktopQrScanner;

struct ScanResult {
    int calls = 0;
    int code = -1;
    std::optional<std::string> text;
};

void recordScan(int code, const char* text, QrScanBridge*, void* context) {
    auto* result = static_cast<ScanResult*>(context);
    ++result->calls;
    result->code = code;
    result->text = text ? std::optional<std::string>(text) : std::nullopt;
}

class DesktopQrScannerTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        EngineTest::SetUp();
    }
    void TearDown() override {
        QrScanBridge::getInst()->forget(&result);
        desktop::DesktopPlatform::uninstall();
        EngineTest::TearDown();
    }
    std::string code(const std::string& name, const char* text) {
        const std::string path = harness->writablePath() + name;
        QrEncoder encoder;
        EXPECT_EQ(encoder.PaxQrencMain(text, path.c_str()), 0);
        return path;
    }
    ScanResult result;
};

TEST_F(DesktopQrScannerTest, ReadsTheCodeOfAPictureAndNothingFromOtherFiles) {
    const char* payload = "vellsnake:\\addfriend?fid=1513917880&";
    EXPECT_EQ(DesktopQrScanner::readQrCode(code("code.png", payload)), std::optional<std::string>(payload));

    const std::string notPicture = harness->writablePath() + "notes.png";
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile("no picture here", notPicture));
    struct Case {
        const char* name;
        std::string path;
        const char* log;
    };
    const Case cases[] = {
        {"a picture without a code", engine::FileUtils::getInstance()->fullPathForFilename("main/background.png"),
         "no QR code in"},
        {"not a picture", notPicture, "notes.png"},
        {"no such file", harness->writablePath() + "missing.png", "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness->clearLog();
        EXPECT_EQ(DesktopQrScanner::readQrCode(c.path), std::nullopt);
        EXPECT_TRUE(harness->logContains(c.log));
    }
}

TEST_F(DesktopQrScannerTest, AScanAnswersFromTheScanImageOption) {
    desktop::HostOptions options;
    options.noRender = true;
    options.scanImage = code("friend.png", "vellsnake:\\addfriend?fid=42&");
    desktop::GameLaunch launch(options);
    QrScanBridge::getInst()->openZxing(&recordScan, &result);
    harness->step();
    EXPECT_EQ(result.calls, 1);
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.text, std::optional<std::string>("vellsnake:\\addfriend?fid=42&"));

    // A picture without a code: a completion without text, which the friends screen calls a wrong code.
    DesktopQrScanner::choosePicture(engine::FileUtils::getInstance()->fullPathForFilename("main/background.png"));
    QrScanBridge::getInst()->openZxing(&recordScan, &result);
    harness->step();
    EXPECT_EQ(result.calls, 2);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.text, std::nullopt);
}

TEST_F(DesktopQrScannerTest, WithoutAPictureTheScanWaitsForAFileDroppedOntoTheWindow) {
    desktop::HostOptions options;
    options.noRender = true;
    desktop::GameLaunch launch(options);
    QrScanBridge::getInst()->openZxing(&recordScan, &result);
    harness->step();
    EXPECT_TRUE(DesktopQrScanner::isWaiting());
    EXPECT_EQ(result.calls, 0);

    engine::InputEvent drop;
    drop.type = engine::InputEvent::Type::FileDropped;
    drop.text = code("dropped.png", "hello");
    harness->director()->queueInput(drop);
    harness->step(2);  // the drop, then the completion it posted
    EXPECT_FALSE(DesktopQrScanner::isWaiting());
    EXPECT_EQ(result.calls, 1);
    EXPECT_EQ(result.text, std::optional<std::string>("hello"));

    // A drop with no scan waiting only chooses the picture for the next one.
    drop.text = code("later.png", "later");
    harness->director()->queueInput(drop);
    harness->step(2);
    EXPECT_EQ(result.calls, 1);
    EXPECT_EQ(DesktopQrScanner::chosenPicture(), drop.text);
}

TEST_F(DesktopQrScannerTest, HeadlessTheCopyActionOnlySaysThereIsNoClipboard) {
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    desktop::DesktopPlatform::install();
    PhoneUtils::copyToClipboard("invitation");
    EXPECT_TRUE(harness->logContains("no display, nothing copied to the clipboard"));
}

TEST_F(DesktopQrScannerTest, WithAVideoDriverTheTextReachesTheClipboard) {
    // SDL's dummy driver keeps a clipboard of its own: the same calls as with a window system.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    desktop::DesktopPlatform::install();
    const std::string invitation = "邀请 [vellsnake:\\addfriend?fid=9&]";
    PhoneUtils::copyToClipboard(invitation);
    char* held = SDL_GetClipboardText();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(std::string(held), invitation);
    SDL_free(held);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
