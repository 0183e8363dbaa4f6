// The friends screen, in three tabs: the player's own QR code (which others scan to send a friend request)
// with the button that scans someone else's, the friend list with online marks and a delete mode, and the
// incoming requests with accept and ignore. The lists belong to the client manager; rows are read from them
// each time a table is reloaded, and every change is also sent to the server as a friend operation.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/event/KeyCode.h"
#include "engine/scene/Layer.h"
#include "engine/widget/TableViewDataSource.h"
#include "engine/widget/TableViewDelegate.h"

namespace engine {
class Event;
class Menu;
class MenuItemToggle;
class Node;
class Ref;
class Scene;
class Sprite;
class TableView;
}  // namespace engine

class QrScanBridge;
struct friendmsg;

class UI_friend : public engine::Layer, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    static constexpr int kAddPage = 0;
    static constexpr int kFriendPage = 1;
    static constexpr int kRequestPage = 2;
    static constexpr int kPages = 3;
    static constexpr int kAddTableTag = 71;
    static constexpr int kFriendTableTag = 72;
    static constexpr int kRequestTableTag = 73;
    static constexpr int kRowPictureTag = 500;
    static constexpr int kBottomBarTag = 202;
    static constexpr int kQuitTag = 999;
    static constexpr int kNoticeZ = 101;
    static constexpr int kFriendOperId = 31;
    // ReqFriendOper's operations.
    static constexpr int OPT_ADD = 0;
    static constexpr int OPT_AGREE = 1;
    static constexpr int OPT_REFUSE = 2;
    static constexpr int OPT_DELETE = 3;
    static constexpr const char* kPayloadPrefix = "vellsnake:\\addfriend?fid=";
    static constexpr const char* kPayloadEnd = "&";
    static constexpr const char* kWrongCodeText = "wrong qrcode";

    static engine::Scene* createScene();
    ENGINE_CREATE_FUNC(UI_friend)
    bool init() override;
    void onExit() override;

    // The add-friend payload of the own code: the prefix, the masked user id in decimal, "&".
    static std::string addFriendPayload();
    // The masked id of a scanned add-friend link; false for any other text (null included).
    static bool readScannedId(const char* text, int& maskedId);
    // The own code's file in the writable directory: the user id in decimal + ".png".
    static std::string qrCodeFile();

    static void sendFriendMsg(int friendid, int opt);

    void backtohome(engine::Ref* sender);
    void addfriendfun(engine::Ref* sender);
    void friendlistfun(engine::Ref* sender);
    void friendrequestfun(engine::Ref* sender);
    // A tab face of 230 x 50: `active` 1 the chosen face (white caption), 0 the other; n is the tab.
    static engine::Node* headSprite(int active, int n);
    void addfriendf(engine::Node* page);
    void friendlistf();
    void deleteFriendcall(engine::Ref* sender);
    void cancelDeleteFriend(engine::Ref* sender);
    void deleteFriendOK(engine::Ref* sender);
    void AcceptFriendRuq(int row);
    void IgnoreFriendRuq(int row);
    // Starts the scanner; its answer comes to ScanQrcodeCallBack.
    void openScanner();
    static void ScanQrcodeCallBack(int code, const char* text, QrScanBridge* bridge, void* screen);
    // A scanned text: the friend request it names, or the wrong-code notice.
    void onScanText(const char* text);
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event);

    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    void tableCellHighlight(engine::TableView* table, engine::TableViewCell* cell) override;
    void tableCellUnhighlight(engine::TableView* table, engine::TableViewCell* cell) override;

    // For tests and the host.
    int getPage() const { return page; }
    bool isDeleting() const { return deleting; }
    const std::unordered_set<int>& getMarked() const { return marked; }
    engine::TableView* getTable(int tag) const;
    engine::MenuItemToggle* getTab(int n) const { return tabs[n]; }
    engine::Node* getPageNode(int n) const { return pages[n]; }
    engine::Node* getPanel() const { return panel; }
    engine::Sprite* getQrSprite() const { return qrSprite; }
    engine::Node* getBottomBar() const;

private:
    UI_friend() = default;
    void showPage(int n);
    void setBottomBar(bool deleteBar);
    void notice(const std::string& text);
    // The head picture, sex sign and name every row shows, on the row's background.
    static void addPerson(engine::Node* row, const friendmsg& person);
    // The code picture from the file, written first when missing or unreadable.
    engine::Sprite* loadQrCode();

    int page = kAddPage;
    bool deleting = false;
    std::unordered_set<int> marked;
    // The friend each marked row showed when it was marked, so that a list that changed meanwhile never
    // turns a mark onto someone else.
    std::unordered_map<int, int> markedIds;
    engine::Node* panel = nullptr;
    engine::MenuItemToggle* tabs[kPages] = {};
    engine::Node* pages[kPages] = {};
    engine::TableView* addTable = nullptr;
    engine::TableView* friendTable = nullptr;
    engine::TableView* requestTable = nullptr;
    engine::Sprite* qrSprite = nullptr;
};
