// The profile's edit panel: nickname and age in two boxes, sex in two check toggles. Typing goes through
// the device's text-input dialog, whose answer comes back through the platform's messaging library as
// message kInputMessageId with the result code as status and "box name|new text" as result; where the
// platform has no such dialog (the desktop) the boxes take the typing themselves. The age stays on the device; nickname and sex are sent to the server and take effect
// only when it confirms.
#pragma once

#include <string>

#include "engine/scene/Layer.h"
#include "engine/widget/EditBoxDelegate.h"

namespace engine {
class EditBox;
class EventListenerTouchOneByOne;
class MenuItemToggle;
class Node;
class Ref;
}  // namespace engine

namespace google {
namespace protobuf {
class Message;
}
}  // namespace google

class UI_Head;

class UI_AlterPlayer : public engine::Layer, public engine::EditBoxDelegate {
public:
    static constexpr int kWaitTag = 400;
    static constexpr int kResultTag = 404;
    static constexpr int kAlterUserDataId = 20;
    // Longest nickname sent, in bytes (a multi-byte character counts by its bytes).
    static constexpr size_t kMaxNicknameBytes = 12;
    static constexpr int kMaxBoxChars = 12;
    static constexpr const char* kNicknameBox = "0";
    static constexpr const char* kAgeBox = "1";
    // The device's text-input dialog.
    static constexpr const char* kInputClass = "com/vell/util/VellInputDialog";
    static constexpr const char* kInputMethod = "sendRequestInput";
    static constexpr const char* kInputSignature = "(Ljava/lang/String;Ljava/lang/String;III)V";
    // The dialog's answer code for a text the player confirmed.
    static constexpr int kInputConfirmed = 1;
    // The messaging library's id of the dialog's answer; other ids belong to other services.
    static constexpr int kInputMessageId = 1;

    ENGINE_CREATE_FUNC(UI_AlterPlayer)
    bool alterPlayerInit(const std::string& nickname, int age, int sex, UI_Head* profile);
    void onEnter() override;
    void onExit() override;

    void setButton();
    void setEditLabel(int age, int sex);
    void settingMan(engine::Ref* sender);
    void settingWoman(engine::Ref* sender);
    void changeHead(engine::Ref* sender);
    void alterClose(engine::Ref* sender);
    void chengeData(engine::Ref* sender);
    void deleteNotice(float dt);
    // The text-input dialog's answer: "box name|new text"; codes other than kInputConfirmed are ignored.
    void editBoxCb(int code, const std::string& text);
    void onRspAlterUserData(unsigned short id, google::protobuf::Message* message);

    void editBoxEditingDidBegin(engine::EditBox* editBox) override;
    void editBoxReturn(engine::EditBox*) override {}

    // For tests.
    engine::EditBox* getNicknameBox() const { return _nicknameBox; }
    engine::EditBox* getAgeBox() const { return _ageBox; }
    engine::MenuItemToggle* getManToggle() const { return _manToggle; }
    engine::MenuItemToggle* getWomanToggle() const { return _womanToggle; }
    int getEditedSex() const { return _sex; }

private:
    UI_AlterPlayer() = default;
    void showNotice(int tag, int type, int text);

    std::string _nickname;
    int _sex = 0;
    engine::EditBox* _nicknameBox = nullptr;
    engine::EditBox* _ageBox = nullptr;
    engine::MenuItemToggle* _manToggle = nullptr;
    engine::MenuItemToggle* _womanToggle = nullptr;
    engine::Node* _panel = nullptr;
    UI_Head* _profile = nullptr;  // the parent
    engine::EventListenerTouchOneByOne* _touchListener = nullptr;
    int _inputHandle = 0;  // the dialog's answer callback while on stage
};
