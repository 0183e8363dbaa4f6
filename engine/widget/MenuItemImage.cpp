/*
 * Loads up to three pictures as sprites and hands them to the sprite item's init, which does the
 * rest; only the normal picture is required.
 */
#include "engine/widget/MenuItemImage.h"

#include "engine/base/Log.h"
#include "engine/render/Sprite.h"

namespace engine {

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const MenuCallback& callback) {
    return create(normalImage, selectedImage, std::string(), callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, const MenuCallback& callback) {
    MenuItemImage* item = new (std::nothrow) MenuItemImage();
    if (item && item->initWithNormalImage(normalImage, selectedImage, disabledImage, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItemImage::initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                        const std::string& disabledImage, const MenuCallback& callback) {
    Sprite* normal = normalImage.empty() ? nullptr : Sprite::create(normalImage);
    // Catches both an empty name and a failed load, before the other pictures are loaded.
    // Returning false makes create() delete the item and return null.
    if (!normal) {
        log("MenuItemImage: cannot load \"%s\"", normalImage.c_str());
        return false;
    }
    // A null here, from an empty name or a failed load, does not fail the init; the item simply
    // shows its normal face for that state.
    Sprite* pressed = selectedImage.empty() ? nullptr : Sprite::create(selectedImage);
    Sprite* disabled = disabledImage.empty() ? nullptr : Sprite::create(disabledImage);
    return initWithNormalSprite(normal, pressed, disabled, callback);
}

}  // namespace engine
