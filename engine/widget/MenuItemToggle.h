// A menu item that shows one of several sub-items (its faces, by index) and steps to the next one each
// time it is tapped, wrapping around; the callback runs after the step, so it reads the new index.
#pragma once

#include <vector>

#include "engine/widget/MenuItem.h"

namespace engine {

class MenuItemToggle : public MenuItem {
public:
    // Null entries are skipped. Null when no sub-item is left.
    static MenuItemToggle* createWithCallback(const MenuCallback& callback, const std::vector<MenuItem*>& items);
    // createWithCallback(callback, off, on) or createWithCallback(callback, off, on, nullptr).
    template <class... Items>
    static MenuItemToggle* createWithCallback(const MenuCallback& callback, MenuItem* first, Items... rest) {
        return createWithCallback(callback, std::vector<MenuItem*>{first, static_cast<MenuItem*>(rest)...});
    }
    bool initWithCallback(const MenuCallback& callback, const std::vector<MenuItem*>& items);

    void addSubItem(MenuItem* item);
    const std::vector<MenuItem*>& getSubItems() const { return _subItems; }

    // Shows face `index`; an index outside the faces is ignored.
    void setSelectedIndex(unsigned int index);
    unsigned int getSelectedIndex() const { return _selectedIndex; }
    MenuItem* getSelectedItem() const;

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    ~MenuItemToggle() override;

protected:
    MenuItemToggle() = default;

private:
    using MenuItem::initWithCallback;

    std::vector<MenuItem*> _subItems;  // retained; only the shown one is a child
    unsigned int _selectedIndex = 0;
};

}  // namespace engine
