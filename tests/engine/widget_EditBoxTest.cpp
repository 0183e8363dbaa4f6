/*
 * Drives two edit boxes on a running scene with taps, key presses and queued text, and checks
 * their text, focus and delegate calls. The fixture installs a backend that keeps a balance of
 * text input starts and stops in textInputActive, while one Recorder shared by both boxes logs
 * their calls in order. Input goes in through the harness or the Director's queue, and its effect
 * is read back from the boxes, the balance, the log or the draw list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineHarness.h"
#include "engine/backend/Backend.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/widget/EditBox.h"
#include "engine/widget/EditBoxDelegate.h"

using namespace engine;
using testsupport::EngineTest;

namespace {

// Draws nothing; counts how often text input is switched on and off.
class TextInputBackend : public Backend {
public:
    explicit TextInputBackend(int* active) : _active(active) {}
    const char* name() const override { return "text-input-test"; }
    bool open(int, int, const std::string&) override { return true; }
    Size screenSize() const override { return Size(1280.f, 720.f); }
    void pollEvents(std::vector<InputEvent>&) override {}
    void render(const DrawList&, const Color4B&) override {}
    bool renderToTexture(Texture2D*, const DrawList&, const Color4B&) override { return false; }
    bool readPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
    // A start adds one and a stop takes one away, so the value is a balance: 1 while one box
    // edits, 0 once each start has its stop. Moving focus from box to box must leave it at 1.
    void startTextInput() override { ++*_active; }
    void stopTextInput() override { --*_active; }

private:
    int* _active;
};

// Each entry starts with the box's name, so a single log shows the order of calls across both
// boxes, such as "0 ended" before "1 began".
class Recorder : public EditBoxDelegate {
public:
    void editBoxEditingDidBegin(EditBox* box) override { events.push_back(box->getName() + " began"); }
    void editBoxEditingDidEnd(EditBox* box) override { events.push_back(box->getName() + " ended"); }
    void editBoxTextChanged(EditBox* box, const std::string& text) override {
        events.push_back(box->getName() + " changed " + text);
    }
    void editBoxReturn(EditBox* box) override { events.push_back(box->getName() + " return"); }
    std::vector<std::string> events;
};

Scale9Sprite* background() {
    auto* frame = SpriteFrame::create(Texture2D::create(31, 31), Rect(0.f, 0.f, 31.f, 31.f));
    // The middle 5 x 5 starts 13 in and leaves 13 on each side (13 + 5 + 13 = 31), so all nine
    // slices have a size.
    return Scale9Sprite::createWithSpriteFrame(frame, Rect(13.f, 13.f, 5.f, 5.f));
}

// Two 235 x 39 boxes, "0" at (640, 400) and "1" at (640, 300), on a running scene.
class EditBoxTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The Director takes ownership of the backend, so the counter lives in the fixture and the
        // backend gets only its address.
        Director::getInstance()->setBackend(std::make_unique<TextInputBackend>(&textInputActive));
        auto* scene = Scene::create();
        first = makeBox("0", Vec2(640.f, 400.f));
        second = makeBox("1", Vec2(640.f, 300.f));
        scene->addChild(first);
        scene->addChild(second);
        harness->runScene(scene);
    }

    EditBox* makeBox(const std::string& name, Vec2 position) {
        EditBox* box = EditBox::create(Size(235.f, 39.f), background());
        box->setName(name);
        box->setPosition(position);
        box->setFontSize(26.f);
        box->setInputMode(EditBox::InputMode::SINGLE_LINE);
        box->setReturnType(EditBox::KeyboardReturnType::DONE);
        box->setDelegate(&recorder);
        return box;
    }

    // Queues the text as one event and runs a step, so callers can check the result at once. The
    // event names no box; focus decides which one receives it.
    void type(const std::string& text) {
        InputEvent event;
        event.type = InputEvent::Type::TextInput;
        event.text = text;
        Director::getInstance()->queueInput(event);
        harness->step();
    }

    int textInputActive = 0;
    Recorder recorder;
    EditBox* first = nullptr;
    EditBox* second = nullptr;
};

TEST_F(EditBoxTest, ATapOpensEditingAndTheKeysEditTheText) {
    type("ignored");
    EXPECT_EQ(first->getText(), "") << "nothing is typed into a box that is not editing";

    harness->tap(Vec2(640.f, 400.f));
    EXPECT_TRUE(first->isEditing());
    EXPECT_EQ(EditBox::getFocusedBox(), first);
    EXPECT_EQ(textInputActive, 1);
    type("ab");
    type("c");
    harness->pressKey(KeyCode::Backspace);
    harness->releaseKey(KeyCode::Backspace);
    harness->pressKey(KeyCode::Enter);
    EXPECT_EQ(first->getText(), "ab");
    EXPECT_FALSE(first->isEditing());
    EXPECT_EQ(textInputActive, 0);
    // A change reports the whole text, not the piece typed or removed, so Backspace after "abc"
    // logs "0 changed ab". Enter ends editing first and reports the return after that.
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"0 began", "0 changed ab", "0 changed abc", "0 changed ab", "0 ended",
                                        "0 return"}));
    EXPECT_EQ(second->getText(), "");
}

TEST_F(EditBoxTest, TheMaximumLengthCountsCharactersNotBytes) {
    first->setMaxLength(5);
    first->openKeyboard();
    type("h\xC3\xA9llo w\xC3\xB6rld");  // "héllo wörld"
    // Five of the eleven characters are kept, and they take six bytes because the é takes two. A
    // limit on bytes would have stopped at "héll".
    EXPECT_EQ(first->getText(), "h\xC3\xA9llo");
    recorder.events.clear();
    type("x");
    EXPECT_EQ(first->getText(), "h\xC3\xA9llo");
    EXPECT_TRUE(recorder.events.empty()) << "a full box reports no change";

    harness->pressKey(KeyCode::Backspace);
    harness->pressKey(KeyCode::Backspace);
    harness->pressKey(KeyCode::Backspace);
    harness->pressKey(KeyCode::Backspace);
    // Four presses remove o, l, l and é; both bytes of the é must go in one press, or half a
    // character would be left behind.
    EXPECT_EQ(first->getText(), "h");
    harness->pressKey(KeyCode::Backspace);
    // The press before this one removed the "h", so this one finds an empty text and must do
    // nothing.
    harness->pressKey(KeyCode::Backspace);
    EXPECT_EQ(first->getText(), "");
    type("\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C\xE4\xBA\xBA\xE4\xBB\xAC");  // six CJK characters
    // Each character takes three bytes, so the five that fit are 15 of the 18 bytes typed.
    EXPECT_EQ(first->getText(), "\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C\xE4\xBA\xBA");

    // Text the program sets is kept whole.
    first->setText("a much longer name");
    EXPECT_EQ(first->getText(), "a much longer name");
}

TEST_F(EditBoxTest, ASingleLineBoxDropsLineBreaks) {
    first->openKeyboard();
    type("one\ntwo\r\n");
    EXPECT_EQ(first->getText(), "onetwo");
    // A line break that arrives as text is only dropped; unlike the Enter key it does not end
    // editing.
    EXPECT_TRUE(first->isEditing());
}

TEST_F(EditBoxTest, FocusMovesToTheTappedBoxAndATapElsewhereEndsEditing) {
    harness->tap(Vec2(640.f, 400.f));
    // Box "1" covers x from 522.5 to 757.5 and y from 280.5 to 319.5, so this tap is off its
    // centre but still inside it.
    harness->tap(Vec2(700.f, 300.f));
    EXPECT_FALSE(first->isEditing());
    EXPECT_TRUE(second->isEditing());
    EXPECT_EQ(textInputActive, 1);
    type("7");
    EXPECT_EQ(first->getText(), "");
    EXPECT_EQ(second->getText(), "7");

    harness->tap(Vec2(100.f, 100.f));
    EXPECT_FALSE(second->isEditing());
    EXPECT_EQ(EditBox::getFocusedBox(), nullptr);
    EXPECT_EQ(textInputActive, 0);
    // The old box ends before the new one begins, and no "return" is logged because Enter was not
    // pressed.
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"0 began", "0 ended", "1 began", "1 changed 7", "1 ended"}));
}

TEST_F(EditBoxTest, ThePlaceholderShowsInItsOwnColourWhileTheBoxIsEmpty) {
    const Color4B grey(146, 146, 146, 255), green(79, 190, 128, 255);
    first->setPlaceHolder("nickname");
    first->setPlaceholderFontColor(grey);
    first->setFontColor(green);
    EXPECT_TRUE(first->isShowingPlaceholder());
    EXPECT_EQ(first->getTextLabel()->getString(), "nickname");
    // Text and placeholder share one label, so setting the font colour while the placeholder shows
    // must not recolour it.
    EXPECT_EQ(first->getTextLabel()->getTextColor(), grey);

    first->setText("snake");
    EXPECT_FALSE(first->isShowingPlaceholder());
    EXPECT_EQ(first->getTextLabel()->getString(), "snake");
    EXPECT_EQ(first->getTextLabel()->getTextColor(), green);

    first->setText("");
    EXPECT_EQ(first->getTextLabel()->getString(), "nickname");
}

TEST_F(EditBoxTest, ItDrawsItsBackgroundAndTextInsideItsOwnRectangle) {
    first->setText("a text far too long to fit inside the box that holds it");
    harness->step();
    const DrawList& list = Director::getInstance()->getDrawList();
    // Half of 235 x 39 is 117.5 x 19.5. Design y grows upwards and screen y downwards, so the top
    // edge here becomes the clip's minY. Box "1" has the same size but a lower top edge, so its
    // quads are not counted.
    Vec2 topLeft = Director::getInstance()->convertDesignToScreen(Vec2(640.f - 117.5f, 400.f + 19.5f));
    size_t clipped = 0;
    for (const DrawBatch& batch : list.batches()) {
        // A negative clip means the batch is not clipped, and it must not be used as an index.
        if (batch.clip < 0) continue;
        const Rect& clip = list.clips()[static_cast<size_t>(batch.clip)];
        if (clip.minX() == topLeft.x && clip.minY() == topLeft.y && clip.size == Size(235.f, 39.f)) {
            clipped += batch.quadCount;
        }
    }
    // Nine slices of the background and the label, for each box's own clip.
    EXPECT_GE(clipped, 10u);
}

TEST_F(EditBoxTest, LeavingTheSceneEndsEditing) {
    first->openKeyboard();
    EXPECT_EQ(textInputActive, 1);
    // Removing the box must do what a tap elsewhere does: stop text input, clear the focused box
    // and report the end, here without a return.
    first->removeFromParent();
    EXPECT_EQ(textInputActive, 0);
    EXPECT_EQ(EditBox::getFocusedBox(), nullptr);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"0 began", "0 ended"}));
}

}  // namespace
