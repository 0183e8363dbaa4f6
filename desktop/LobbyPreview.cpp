#include "LobbyPreview.h"

#include <memory>

#include "UI/UI_Button.h"
#include "UI/UI_MainMenu.h"
#include "UI/UI_Notice.h"
#include "UI/UI_Rule.h"
#include "UI/UI_Sport_Wait.h"
#include "net/SnakeManager.h"
#include "platform/CommStr.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "msg_snakesgame.pb.h"

namespace desktop {
namespace {

constexpr int kPreviewZ = 100;
constexpr int kSampleFriendId = 7001;
constexpr int kWaitingText = 56;
constexpr int kSampleFriends = 3;
// Three players for the waiting room: ids, skins and whether each is ready.
struct SamplePlayer {
    int userId;
    int skin;
    bool ready;
};
constexpr SamplePlayer kSamplePlayers[] = {{7001, 3, true}, {7002, 8, false}, {7003, 14, true}};

std::string sampleName(int n) { return CommStr::getCommStr()->getStr(n, CommStr::kRobotNameTable); }

UI_MainMenu* runningMenu() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* menu = dynamic_cast<UI_MainMenu*>(child)) return menu;
    return nullptr;
}

void addSampleFriend(int id, int nameNumber) {
    auto sample = std::make_unique<friendmsg>();
    sample->friendid = id;
    sample->name = sampleName(nameNumber);
    sample->online = true;
    SnakeManager::getInstance()->getFriends().push_back(std::move(sample));
}

void showSportRoom(bool withInvitations) {
    engine::Scene* scene = UI_Sport_Wait::CreateScene();
    scene->setTag(UI_Notice::kSportSceneTag);
    auto* room = dynamic_cast<UI_Sport_Wait*>(scene->getChildren().empty() ? nullptr : scene->getChildren()[0]);
    if (room) {
        Snake::BroadWaitUser wait;
        int n = 1;
        for (const SamplePlayer& sample : kSamplePlayers) {
            Snake::Player* player = wait.add_player();
            player->set_userid(sample.userId);
            player->set_nickname(sampleName(n++));
            player->set_curskin(sample.skin);
        }
        room->OnRspWaitUser(0, &wait);
        for (const SamplePlayer& sample : kSamplePlayers)
            if (sample.ready) room->setReady(sample.userId);
        if (withInvitations) {
            for (int n = 0; n < kSampleFriends; ++n) addSampleFriend(kSampleFriendId + 100 + n, 4 + n);
            room->friendInviteBack(nullptr);
        }
    }
    engine::Director::getInstance()->replaceScene(scene);
}

}  // namespace

bool showLobbyScreen(const std::string& name) {
    UI_MainMenu* menu = runningMenu();
    if (!menu) return false;
    menu->removeChildByTag(UI_MainMenu::kConnectionNoticeTag);
    if (name == "settings") {
        menu->getButtonBar()->settingButton(nullptr);
    } else if (name == "rules" || name == "rules2" || name == "rules3") {
        engine::Scene* scene = UI_Rule::createScene();
        scene->setTag(UI_Button::kRuleSceneTag);
        auto* rule = dynamic_cast<UI_Rule*>(scene->getChildren()[0]);
        if (rule && name != "rules") rule->showPage(name == "rules2" ? 1 : 2);
        engine::Director::getInstance()->pushScene(scene);
    } else if (name == "notice") {
        UI_Notice* notice = UI_Notice::create();
        notice->noticeInit(UI_Notice::kPlainText, CommStr::getCommStr()->getStr(kWaitingText, CommStr::kSettingTable));
        menu->addChild(notice, kPreviewZ);
    } else if (name == "quit") {
        menu->onKeyReleased(engine::KeyCode::Back, nullptr);
    } else if (name == "purchase") {
        UI_Notice* notice = UI_Notice::create();
        notice->noticeShopBtInit([] {});
        menu->addChild(notice, kPreviewZ);
    } else if (name == "invite") {
        addSampleFriend(kSampleFriendId, 1);
        UI_Notice* notice = UI_Notice::create();
        notice->noticeSportWait(kSampleFriendId);
        menu->addChild(notice, kPreviewZ);
    } else if (name == "sport-room" || name == "sport-invite") {
        showSportRoom(name == "sport-invite");
    } else {
        return false;
    }
    return true;
}

}  // namespace desktop
