// The store: snake skins and trail effects in two tabs, a grid of four items a row in a scrolling table,
// each priced or marked owned or worn, with the countdown of a rented effect. Touching an item that is not
// owned asks for confirmation and buys it; touching an owned one wears it. The server answers both with the
// same message, and the shop tells them apart by whether the item was owned when the answer came. Gold is
// lowered, and an item marked owned or worn, only after the server confirms.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/event/KeyCode.h"
#include "engine/scene/Layer.h"
#include "engine/widget/TableViewDataSource.h"
#include "engine/widget/TableViewDelegate.h"

namespace engine {
class Event;
class Label;
class MenuItemSprite;
class MenuItemToggle;
class Ref;
class Scene;
class TableView;
}  // namespace engine

namespace google {
namespace protobuf {
class Message;
}
}  // namespace google

namespace Snake {
class Player;
}

class UI_Button;

// One skin of the catalogue.
struct shopSave {
    int id = 0;
    int price = 0;
    std::string name;         // frame of the preview picture
    std::string chinesename;  // display name
    int state = 0;            // UI_Shop::kNotOwned, kOwned or kWorn
};

// One trail effect of the catalogue.
struct Effect {
    int id = 0;
    int price = 0;
    std::string name;  // particle file of the preview
    int snakeid = 0;   // skin shown under the preview
    std::string name2;  // display name
    std::string limitDays;  // rental term, shown while not owned
    int state = 0;
};

// The countdown of one rented effect. The shop holds one reference to the label, which moves from cell to
// cell as the rows are rebuilt.
struct LeftTimeLabel {
    int articleid = 0;
    engine::Label* label = nullptr;
    int32_t exceedTime = 0;  // end of the rental, seconds since the epoch
};

class UI_Shop : public engine::Layer, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    static constexpr int kSceneTag = 203;
    static constexpr int kWaitTag = 400;
    static constexpr int kQuitTag = 999;
    static constexpr int kNotOwned = 0;
    static constexpr int kOwned = 1;
    static constexpr int kWorn = 2;
    static constexpr int kSkinTab = 0;
    static constexpr int kEffectTab = 1;
    static constexpr int kItemsPerRow = 4;
    static constexpr int kFirstEffectId = 500;
    static constexpr int kAlterUserDataId = 20;
    static constexpr int kNothingChosen = -1;

    static engine::Scene* createScene(const Snake::Player* player, UI_Button* buttonBar);
    ENGINE_CREATE_FUNC(UI_Shop)
    ~UI_Shop() override;
    bool shopInit(const Snake::Player* player, UI_Button* buttonBar);
    void onEnter() override;
    void onExit() override;

    // The confirmed purchase of the item touched last.
    void skinBuy();
    // A touch on the item with this article id: the confirmation, or the request to wear it.
    void isSkinBuy(int id);
    bool isOnstage(int id) const { return owned.count(id) != 0; }
    std::string getSkinName(int index) const;
    void setSkin(engine::Node* item, int index);
    engine::Node* shopMenuitemSp(int n);
    void skinCallback(engine::Ref* sender);
    void effectCallback(engine::Ref* sender);
    void shopClose(engine::Ref* sender);
    void deadlineupdate(float dt);
    void onRspAlterUserData(unsigned short id, google::protobuf::Message* message);
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event);

    // "还剩" d "天" h "小时" m "分钟" s "秒" for a rental with this many seconds left.
    static std::string countdownText(int64_t secondsLeft);

    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;
    void tableCellTouched(engine::TableView*, engine::TableViewCell*) override {}

    // For tests and the host.
    int getTab() const { return tab; }
    int getCurSkin() const { return curSkin; }
    int getCurEffect() const { return curEffect; }
    int getChosenId() const { return chosenId; }
    const std::vector<shopSave>& getSkins() const { return skins; }
    const std::vector<Effect>& getEffects() const { return effects; }
    const std::vector<LeftTimeLabel>& getLeftTimes() const { return leftTimes; }
    engine::TableView* getTable() const { return tableView; }
    engine::Label* getGoldLabel() const { return goldLabel; }
    engine::Label* getHintLabel() const { return hintLabel; }
    engine::MenuItemToggle* getSkinTab() const { return skinTab; }
    engine::MenuItemToggle* getEffectTab() const { return effectTab; }
    // The item button of article `id` in the rows now built; null when its row is not in view.
    engine::MenuItemSprite* itemButton(int id) const;

private:
    UI_Shop() = default;
    void parseJson();
    void ArticleSort();
    void setButton();
    void addTabs();
    // Item count of the current tab.
    int itemCount() const;
    int itemId(int index) const;
    int itemState(int index) const;
    // Price of the first entry of the current tab with this id; 0 when none.
    int priceOf(int id) const;
    // Whether the current tab's item is worn now. Skins are matched against the worn skin and effects
    // against the worn effect only, so that a server that writes "no effect" as 0 never marks skin 0.
    bool isWorn(int id) const { return tab == kSkinTab ? id == curSkin : id == curEffect; }
    LeftTimeLabel* leftTimeOf(int id);
    void buildItem(engine::Node* row, int index, int k);
    void showWait(int text);
    static int64_t now();

    std::vector<shopSave> skins;
    std::vector<Effect> effects;
    std::vector<LeftTimeLabel> leftTimes;
    std::unordered_set<int> owned;
    std::string plistFile;
    int curSkin = 0;
    int curEffect = -1;
    int tab = kEffectTab;
    int chosenId = kNothingChosen;
    engine::Vec2 savedOffset;

    engine::Label* goldLabel = nullptr;
    engine::Label* hintLabel = nullptr;
    engine::MenuItemToggle* skinTab = nullptr;
    engine::MenuItemToggle* effectTab = nullptr;
    engine::TableView* tableView = nullptr;
    UI_Button* buttonBar = nullptr;  // not owned: the bar lives under the shop's scene
};
