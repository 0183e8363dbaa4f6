// What the lobby screen tests share: the client manager's loopback bench (a lobby and a room server that
// speak real frames), a numbered common-strings file of their own (entry n reads "text n", so a label shows
// which text it was given), taps on nodes, and searches of a subtree by type.
#pragma once

#include <string>
#include <vector>

#include "../net/ClientManagerTestSupport.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Label.h"
#include "engine/scene/Node.h"
#include "platform/CommStr.h"

namespace lobbytest {

inline std::string text(int n) { return "text " + std::to_string(n); }

// Every node of type T in the subtree, the root included, depth first.
template <class T>
void collect(engine::Node* root, std::vector<T*>& out) {
    if (!root) return;
    if (auto* typed = dynamic_cast<T*>(root)) out.push_back(typed);
    for (engine::Node* child : root->getChildren()) collect(child, out);
}
template <class T>
std::vector<T*> all(engine::Node* root) {
    std::vector<T*> out;
    collect(root, out);
    return out;
}

// The texts of the visible labels of a subtree.
inline std::vector<std::string> labelTexts(engine::Node* root) {
    std::vector<std::string> texts;
    for (engine::Label* label : all<engine::Label>(root)) texts.push_back(label->getString());
    return texts;
}

inline bool hasText(engine::Node* root, const std::string& wanted) {
    for (const std::string& t : labelTexts(root))
        if (t == wanted) return true;
    return false;
}

class LobbyTest : public nettest::ClientManagerTest {
protected:
    static constexpr int kTextCount = 155;

    void SetUp() override {
        ClientManagerTest::SetUp();
        std::string texts;
        for (int n = 1; n <= kTextCount; ++n) texts += std::to_string(n) + ":" + text(n) + ";\r\n";
        auto* files = engine::FileUtils::getInstance();
        ASSERT_TRUE(files->writeStringToFile(texts, harness->writablePath() + "setting.ini"));
        files->addSearchPath(harness->writablePath(), true);
        CommStr::removeCommStr();
        manager->setNickname("");
        manager->setPortraitUrl("");
        manager->setSkinID(0);
        manager->setAccountType(0);
    }
    void TearDown() override {
        CommStr::removeCommStr();
        ClientManagerTest::TearDown();
    }

    // A tap on the middle of a node (a button), in design coordinates.
    void tapNode(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        const engine::Rect box = node->getBoundingBox();
        engine::Vec2 middle(box.midX(), box.midY());
        if (node->getParent()) middle = node->getParent()->convertToWorldSpace(middle);
        harness->tap(middle);
    }
};

}  // namespace lobbytest
