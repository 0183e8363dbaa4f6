/*
 * Keeps up to three child nodes as faces and shows one at a time. Each setter swaps its face
 * through replaceFace(), and every change of face, press or enabled state ends in
 * updateImagesVisibility(), which picks the visible one afresh.
 */
#include "engine/widget/MenuItemSprite.h"

namespace engine {

namespace {
// Faces stack in this order so that a pressed or disabled face drawn with transparency sits on top.
constexpr int kNormalZ = 0;
constexpr int kSelectedZ = 1;
constexpr int kDisabledZ = 2;
}  // namespace

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, const MenuCallback& callback) {
    return create(normalSprite, selectedSprite, nullptr, callback);
}

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                       const MenuCallback& callback) {
    MenuItemSprite* item = new (std::nothrow) MenuItemSprite();
    if (item && item->initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItemSprite::initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                          const MenuCallback& callback) {
    // Must come first: it sets the enabled and selected flags that the face setters read when
    // choosing what to show.
    if (!initWithCallback(callback)) return false;
    setNormalImage(normalSprite);
    setSelectedImage(selectedSprite);
    setDisabledImage(disabledSprite);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void MenuItemSprite::replaceFace(Node*& face, Node* image, int zOrder) {
    // Setting the same node again must stop here, or the code below would remove the face it had
    // just been given.
    if (image == face) return;
    if (image) {
        // Anchor and position at zero line the face's lower-left corner up with the item's,
        // whatever the node had before. A null image skips this and just clears the face.
        image->setAnchorPoint(Vec2(0.f, 0.f));
        image->setPosition(Vec2(0.f, 0.f));
        addChild(image, zOrder);
    }
    if (face) removeChild(face, true);
    face = image;
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceFace(_normalImage, image, kNormalZ);
    // The size drives hit testing, so it follows the normal face. Clearing that face keeps the
    // last size.
    if (_normalImage) setContentSize(_normalImage->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceFace(_selectedImage, image, kSelectedZ);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceFace(_disabledImage, image, kDisabledZ);
    updateImagesVisibility();
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    if (_enabled == enabled) return;
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    // Disabled wins over pressed: an item disabled while pressed shows its disabled face, or the
    // normal one if it has none, but not the pressed one.
    Node* shown = _normalImage;
    if (!_enabled && _disabledImage) {
        shown = _disabledImage;
    } else if (_enabled && _selected && _selectedImage) {
        shown = _selectedImage;
    }
    for (Node* face : {_normalImage, _selectedImage, _disabledImage}) {
        if (face) face->setVisible(face == shown);
    }
}

}  // namespace engine
