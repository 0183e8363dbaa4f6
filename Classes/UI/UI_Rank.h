// The leaderboards: the endless and the time-limited mode in two rankings each, the sport mode in one.
// Everything comes from the one answer the board is built from; it sends nothing itself. Three toggles on
// the left choose the mode, the bar above the list the ranking; the player's own line stands out.
#pragma once

#include <string>
#include <vector>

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
class Sprite;
class TableView;
}  // namespace engine

namespace Snake {
class RespRank;
class UserPortrait;
}  // namespace Snake

// One line of a leaderboard. The record holds one reference to the head picture.
struct playerRank {
    std::string name;
    float data = 0.f;
    int userid = 0;
    engine::Sprite* head = nullptr;
};

class UI_Rank : public engine::Layer, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    static constexpr int kSceneTag = 202;
    static constexpr int kQuitTag = 999;
    static constexpr int kLists = 5;
    static constexpr int kModes = 3;

    static engine::Scene* createScene(const Snake::RespRank* resp);
    ENGINE_CREATE_FUNC(UI_Rank)
    ~UI_Rank() override;
    bool rankInit(const Snake::RespRank* resp);

    // The head picture of a portrait: the bytes cut round, the numbered picture, or the default face.
    static engine::Sprite* headPicture(const Snake::UserPortrait* portrait);
    // A value as the default stream format writes a float: up to six significant digits.
    static std::string floatText(float value);

    void changType();
    void changeMode();
    void rankType1call(engine::Ref* sender);
    void rankType2call(engine::Ref* sender);
    void rankType3call(engine::Ref* sender);
    void rankModle1call(engine::Ref* sender);
    void rankModle2call(engine::Ref* sender);
    void rankModle3call(engine::Ref* sender);
    void rankClose(engine::Ref* sender);
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event);

    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;
    void tableCellTouched(engine::TableView*, engine::TableViewCell*) override {}

    // For tests and the host.
    int getMode() const { return mode; }
    int getSub() const { return sub; }
    int getShown() const { return shown; }
    const std::vector<playerRank>& getList(int k) const { return lists[k]; }
    engine::TableView* getTable() const { return tableView; }
    engine::MenuItemToggle* getModeToggle(int m) const { return modeToggles[m]; }
    engine::MenuItemSprite* getRankingButton(int i) const { return rankingButtons[i]; }
    engine::Label* getRankingCaption(int i) const { return rankingCaptions[i]; }
    engine::Label* getValueCaption() const { return valueCaption; }

private:
    UI_Rank() = default;
    void setButton();
    void selectMode(int m);
    void showRanking(int subRanking);

    std::vector<playerRank> lists[kLists];
    int mode = 0;
    int sub = 0;
    int shown = 0;
    int selection[kModes] = {0, 1, 1};
    engine::TableView* tableView = nullptr;
    engine::MenuItemToggle* modeToggles[kModes] = {};
    engine::MenuItemSprite* rankingButtons[kModes] = {};
    engine::Label* rankingCaptions[kModes] = {};
    engine::Label* valueCaption = nullptr;
};
