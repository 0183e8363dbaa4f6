// What an EditBox tells the object that watches it. All calls come on the main thread.
#pragma once

#include <string>

namespace engine {

class EditBox;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;

    virtual void editBoxEditingDidBegin(EditBox* editBox) {}
    virtual void editBoxEditingDidEnd(EditBox* editBox) {}
    // After every change the user makes (not after setText).
    virtual void editBoxTextChanged(EditBox* editBox, const std::string& text) {}
    // The return key was pressed; editing has already ended.
    virtual void editBoxReturn(EditBox* editBox) = 0;
};

}  // namespace engine
