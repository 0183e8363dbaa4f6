// The notice's text box: the three types, the box fitted to the text, the text replaced in place, and the
// touches that never reach the screen beneath while a notice is up.
#include <gtest/gtest.h>

#include "EngineHarness.h"
#include "UI/UI_Notice.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/render/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

namespace {

// A bare scene is enough here, since the text types of the notice need no lobby. Notices are added
// under kTag and looked up by it to tell whether they are still there.
class NoticeTextBox : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = engine::Scene::create();
        harness->runScene(scene);
    }

    UI_Notice* show(int type, const std::string& text) {
        UI_Notice* notice = UI_Notice::create();
        EXPECT_TRUE(notice->noticeInit(type, text));
        scene->addChild(notice, 0, kTag);
        return notice;
    }

    // Looks at direct children, where the notice puts its dimming layer.
    static bool hasDimLayer(UI_Notice* notice) {
        for (engine::Node* child : notice->getChildren()) {
            if (dynamic_cast<engine::LayerColor*>(child)) return true;
        }
        return false;
    }

    static constexpr int kTag = 404;
    engine::Scene* scene = nullptr;
};

TEST_F(NoticeTextBox, EachTypeDimsAndClosesAsItSays) {
    struct Case {
        int type;
        bool dimmed;
        bool closesItself;
    };
    const Case cases[] = {
        {UI_Notice::kDimmedText, true, false},
        {UI_Notice::kPlainText, false, false},
        {UI_Notice::kSelfClosingText, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        UI_Notice* notice = show(c.type, "Connection lost");
        EXPECT_EQ(hasDimLayer(notice), c.dimmed);
        // The times follow from kSelfCloseDelay: 0.1 s before it each type is still up, and 0.1 s
        // after it the self-closing one is gone. The 5 s that follow show that the other two do
        // not close late either.
        harness->advance(UI_Notice::kSelfCloseDelay - 0.1f);
        EXPECT_NE(scene->getChildByTag(kTag), nullptr) << "still up just before the second is over";
        harness->advance(0.2f);
        EXPECT_EQ(scene->getChildByTag(kTag) == nullptr, c.closesItself);
        harness->advance(5.f);
        EXPECT_EQ(scene->getChildByTag(kTag) == nullptr, c.closesItself) << "types 0 and 1 wait for their creator";
        // Clears away the two types that stay; for the one already gone there is nothing to
        // remove.
        scene->removeChildByTag(kTag);
    }
}

// The width follows the label with 20 units added, and the box sits around (640, 360). The second
// half relies on the size being worked out once, at creation: setNoticeString() changes the label
// and not the box.
TEST_F(NoticeTextBox, TheBoxFitsTheTextAndKeepsItsSizeWhenTheTextChanges) {
    UI_Notice* notice = show(UI_Notice::kPlainText, "Waiting for the server");
    engine::Label* text = notice->getTextLabel();
    ASSERT_NE(text, nullptr);
    engine::Node* box = notice->getBox();
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->getContentSize().width, text->getContentSize().width + 20.f);
    EXPECT_FLOAT_EQ(box->getContentSize().height, 48.f);
    EXPECT_FLOAT_EQ(box->getPosition().x, 640.f);
    EXPECT_FLOAT_EQ(box->getPosition().y, 360.f);
    EXPECT_EQ(text->getParent(), box);
    EXPECT_FLOAT_EQ(text->getPosition().x, box->getContentSize().width / 2);
    EXPECT_EQ(text->getColor().r, 146);
    EXPECT_FLOAT_EQ(text->getSystemFontSize(), 26.f);

    const engine::Size before = box->getContentSize();
    notice->setNoticeString("A much longer text than the one the box was made for");
    EXPECT_EQ(text->getString(), "A much longer text than the one the box was made for");
    EXPECT_FLOAT_EQ(box->getContentSize().width, before.width);
}

TEST_F(NoticeTextBox, TouchesStopAtTheNoticeWhateverItsType) {
    engine::Layer* screen = engine::Layer::create();
    // Order -1 places the screen under the notice's 0, and touches go first to what is drawn on
    // top.
    scene->addChild(screen, -1);
    int screenTouches = 0;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](engine::Touch*, engine::Event*) {
        ++screenTouches;
        return true;
    };
    engine::Node::eventDispatcher()->addEventListenerWithSceneGraphPriority(listener, screen);

    for (int type : {UI_Notice::kDimmedText, UI_Notice::kPlainText, UI_Notice::kSelfClosingText}) {
        SCOPED_TRACE(type);
        show(type, "Busy");
        harness->tap(engine::Vec2(100.f, 100.f));  // far from the box: the whole screen is the notice's
        EXPECT_EQ(screenTouches, 0);
        // Hardly any time passes in this loop, so the self-closing notice has to be removed by
        // hand like the others.
        scene->removeChildByTag(kTag);
    }
    // This tap is the control: it proves that the listener works, without which the zeros above
    // would mean nothing.
    harness->tap(engine::Vec2(100.f, 100.f));
    EXPECT_EQ(screenTouches, 1) << "the screen hears touches again once the notice is gone";
}

}  // namespace
