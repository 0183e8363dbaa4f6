// A sprite menu item whose faces are loaded from picture files (through the search paths).
#pragma once

#include <string>

#include "engine/widget/MenuItemSprite.h"

namespace engine {

class MenuItemImage : public MenuItemSprite {
public:
    // An empty file name leaves that face out. Null when the normal picture cannot be loaded.
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const MenuCallback& callback = nullptr);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage, const MenuCallback& callback = nullptr);
    bool initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                             const std::string& disabledImage, const MenuCallback& callback);

protected:
    MenuItemImage() = default;
};

}  // namespace engine
