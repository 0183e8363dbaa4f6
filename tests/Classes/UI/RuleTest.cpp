// The rules pages: dragging, flinging, settling on the nearest page, the ends that cannot be passed, the
// back button and the Back key.
#include <gtest/gtest.h>

#include <cmath>

#include "LobbyFixture.h"
#include "UI/UI_Notice.h"
#include "UI/UI_Rule.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

using testsupport::TouchPhase;

class RuleTest : public lobbytest::LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        engine::Scene* scene = UI_Rule::createScene();
        scene->setTag(201);
        harness->director()->pushScene(scene);
        harness->step(1, 0.f);
        rule = dynamic_cast<UI_Rule*>(scene->getChildren()[0]);
        ASSERT_NE(rule, nullptr);
    }
    float page(int i) const { return rule->getPage(i)->getPositionX(); }
    void expectPages(float first) const {
        for (int i = 0; i < UI_Rule::kPages; ++i) EXPECT_FLOAT_EQ(page(i), first + i * UI_Rule::kPageWidth) << i;
    }
    // A drag from x = startX by `dx` in all, in `steps` equal moves one frame apart, then the finger lifts.
    void drag(float startX, float dx, int steps) {
        const float y = 360.f;
        harness->touch(0, engine::Vec2(startX, y), TouchPhase::Began);
        for (int i = 1; i <= steps; ++i) harness->touch(0, engine::Vec2(startX + dx * i / steps, y), TouchPhase::Moved);
        harness->touch(0, engine::Vec2(startX + dx, y), TouchPhase::Ended);
    }

    UI_Rule* rule = nullptr;
};

TEST_F(RuleTest, ASlowDragSettlesOnTheNearestPageAtThePageSpeed) {
    struct Case {
        float secondPageLeftAt;  // where the drag leaves page 2
        int settlesOn;           // 0-based
    };
    // Page 2 at 600 is less than half a page away: it comes in (600 px at 1000 px/s, 0.6 s). At 700 page 1
    // is nearer and goes back (580 px, 0.58 s).
    const Case cases[] = {{600.f, 1}, {700.f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondPageLeftAt);
        rule->showPage(0);
        const float dx = c.secondPageLeftAt - UI_Rule::kPageWidth;
        drag(1100.f, dx, 80);  // 80 frames of 1/64 s: far below the fling speed
        // The frame that carried the lift already moved the pages one frame's worth.
        const float frame = testsupport::EngineHarness::kFrameDt;
        EXPECT_NEAR(page(1), c.secondPageLeftAt, UI_Rule::kPageSpeed * frame + 0.01f) << "the pages followed the finger";
        const float seconds = std::fabs(page(c.settlesOn)) / UI_Rule::kPageSpeed;
        harness->advance(seconds - 0.05f);
        EXPECT_GT(std::fabs(page(c.settlesOn)), 1.f) << "still on its way";
        harness->advance(0.1f);
        expectPages(-c.settlesOn * UI_Rule::kPageWidth);
    }
}

TEST_F(RuleTest, AFastSwipeTurnsOnePageWhateverTheDistance) {
    // 150 px in two frames is about 3 px/ms, above 1.5.
    drag(900.f, -150.f, 2);
    harness->advance(1.5f);
    expectPages(-UI_Rule::kPageWidth);
    drag(900.f, -150.f, 2);
    harness->advance(1.5f);
    expectPages(-2 * UI_Rule::kPageWidth);
    drag(300.f, 150.f, 2);
    harness->advance(1.5f);
    expectPages(-UI_Rule::kPageWidth);  // a fast swipe right goes back one page
}

TEST_F(RuleTest, ATapChangesNothing) {
    harness->tap(engine::Vec2(640.f, 360.f));
    harness->advance(1.f);
    expectPages(0.f);
    rule->showPage(1);
    harness->tap(engine::Vec2(640.f, 360.f));
    harness->advance(1.f);
    expectPages(-UI_Rule::kPageWidth);
}

TEST_F(RuleTest, TheEndsCannotBeDraggedPast) {
    struct Case {
        const char* name;
        int page;
        float dx;
    };
    const Case cases[] = {{"right on the first page", 0, 400.f}, {"left on the last page", 2, -400.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rule->showPage(c.page);
        const float y = 360.f;
        harness->touch(0, engine::Vec2(640.f, y), TouchPhase::Began);
        for (int i = 1; i <= 4; ++i) {
            harness->touch(0, engine::Vec2(640.f + c.dx * i / 4, y), TouchPhase::Moved);
            expectPages(-c.page * UI_Rule::kPageWidth);
        }
        harness->touch(0, engine::Vec2(640.f + c.dx, y), TouchPhase::Ended);
        harness->advance(1.f);
        expectPages(-c.page * UI_Rule::kPageWidth);
    }
}

TEST_F(RuleTest, BackKeyAsksOnceAndTheBackButtonPops) {
    harness->releaseKey(engine::KeyCode::Back);
    harness->releaseKey(engine::KeyCode::Back);
    EXPECT_EQ(lobbytest::all<UI_Notice>(rule).size(), 1u);
    ASSERT_NE(rule->getChildByTag(999), nullptr);
    EXPECT_EQ(rule->getChildByTag(999)->getLocalZOrder(), 100);
    EXPECT_TRUE(lobbytest::hasText(rule, lobbytest::text(57)));
    rule->removeChildByTag(999);

    const size_t depth = harness->director()->getSceneStackSize();
    const engine::Size visible = harness->director()->getVisibleSize();
    harness->tap(engine::Vec2(visible.width - 72.f, 67.f));
    harness->step();
    EXPECT_EQ(harness->director()->getSceneStackSize(), depth - 1);
    EXPECT_EQ(harness->runningScene()->getTag(), kMenuSceneTag);
}

}  // namespace
