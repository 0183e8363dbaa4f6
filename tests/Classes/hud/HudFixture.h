// What the HUD and game-over tests share: a numbered common-strings file of their own (so that a text's
// position is known: entry n reads "text n"), and snakes that carry only a name, an id and a mass.
#pragma once

#include <string>
#include <vector>

#include "EngineHarness.h"
#include "TestValues.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Sprite.h"
#include "game/PlayRank.h"
#include "game/SingleSnake.h"
#include "net/SnakeManager.h"
#include "platform/CommStr.h"

namespace hudtest {

// The countdown as its five sprites show it, read back off the digit strip: "MM:SS", with "?" for a cell
// that shows nothing (or not a digit) and for a colon that is not the colon cell.
inline std::string countdownText(const PlayRank* hud) {
    std::string text;
    for (int i = 0; i < 5; ++i) {
        const engine::Rect rect = hud->getDigitSprite(i)->getTextureRect();
        if (i == 2) {
            text += rect.origin == PlayRank::digitRect(-1).origin && rect.size.width == PlayRank::kDigitWidth ? ":" : "?";
            continue;
        }
        int digit = static_cast<int>(rect.origin.x / PlayRank::kDigitWidth) - 1;
        text += rect.size.width == PlayRank::kDigitWidth && digit >= 0 ? std::to_string(digit) : std::string("?");
    }
    return text;
}

class NamedSnake : public SingleSnake {
public:
    NamedSnake(const std::string& name, int userId, int mass) {
        _nickName = name;
        _userId = userId;
        _mass = mass;
    }
};

class HudTest : public testsupport::EngineTest {
protected:
    static constexpr int kPlayerId = testsupport::kTestPlayerId;
    static constexpr int kTextCount = testsupport::kCommonTexts;

    void SetUp() override {
        EngineTest::SetUp();
        std::string texts;
        for (int n = 1; n <= kTextCount; ++n) texts += std::to_string(n) + ":text " + std::to_string(n) + ";\r\n";
        auto* files = engine::FileUtils::getInstance();
        ASSERT_TRUE(files->writeStringToFile(texts, harness->writablePath() + "setting.ini"));
        files->addSearchPath(harness->writablePath(), true);
        CommStr::removeCommStr();
        SnakeManager::getInstance()->setUserid(kPlayerId);
    }
    void TearDown() override {
        _made.clear();
        SnakeManager::getInstance()->setUserid(-1);
        CommStr::removeCommStr();
        EngineTest::TearDown();
    }
    // Snakes named "s1", "s2", ... with ids 1, 2, ... and masses falling from 1000 by 10; the player's id
    // goes to the snake at `playerIndex` (none for -1).
    std::vector<engine::RefPtr<SingleSnake>> snakes(int count, int playerIndex = -1) {
        std::vector<engine::RefPtr<SingleSnake>> list;
        for (int i = 0; i < count; ++i) {
            int id = i == playerIndex ? kPlayerId : i + 1;
            list.push_back(make("s" + std::to_string(i + 1), id, 1000 - 10 * i));
        }
        return list;
    }
    SingleSnake* make(const std::string& name, int id, int mass) {
        auto* snake = new NamedSnake(name, id, mass);
        snake->autorelease();
        _made.push_back(snake);
        return snake;
    }

private:
    std::vector<engine::RefPtr<GMSnake>> _made;  // alive until the test ends
};

}  // namespace hudtest
