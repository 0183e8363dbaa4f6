// A menu item shown by one of three faces: the normal face, the pressed face while a finger is on it, and
// the disabled face while it is disabled. A missing pressed or disabled face falls back to the normal one.
// The item is as large as its normal face; the faces are its children, drawn from its lower-left corner.
#pragma once

#include "engine/widget/MenuItem.h"

namespace engine {

class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, const MenuCallback& callback = nullptr);
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                  const MenuCallback& callback = nullptr);
    bool initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                              const MenuCallback& callback);

    // Replacing a face takes the new node as a child and drops the old one.
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return _normalImage; }
    Node* getSelectedImage() const { return _selectedImage; }
    Node* getDisabledImage() const { return _disabledImage; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemSprite() = default;
    // Shows the one face that matches the enabled and selected state.
    void updateImagesVisibility();

private:
    void replaceFace(Node*& face, Node* image, int zOrder);

    Node* _normalImage = nullptr;    // children of the item; not retained twice
    Node* _selectedImage = nullptr;
    Node* _disabledImage = nullptr;
};

}  // namespace engine
