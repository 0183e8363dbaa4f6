/*
 * Cycles through a list of menu items, with only the current one attached as a child. The list
 * holds its own reference to each item, so a face survives being detached and can be shown again.
 * Activation advances the index, swaps the child and then runs the toggle's own callback; press
 * and enabled state are passed on to the faces.
 */
#include "engine/widget/MenuItemToggle.h"

namespace engine {

namespace {
// A tag no game code uses, so the shown face can be told from children the game adds (badges, labels).
constexpr int kCurrentItemTag = 0xc0de;
}  // namespace

MenuItemToggle* MenuItemToggle::createWithCallback(const MenuCallback& callback,
                                                   const std::vector<MenuItem*>& items) {
    MenuItemToggle* toggle = new (std::nothrow) MenuItemToggle();
    if (toggle && toggle->initWithCallback(callback, items)) {
        toggle->autorelease();
        return toggle;
    }
    delete toggle;
    return nullptr;
}

bool MenuItemToggle::initWithCallback(const MenuCallback& callback, const std::vector<MenuItem*>& items) {
    if (!MenuItem::initWithCallback(callback)) return false;
    for (MenuItem* item : items) {
        if (item) addSubItem(item);
    }
    // At least one face is required, which also keeps the modulo in activate() from dividing by
    // zero. The destructor releases whatever was retained if init fails.
    if (_subItems.empty()) return false;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    _selectedIndex = 1;  // anything but 0, so that the next call shows face 0
    setSelectedIndex(0);
    return true;
}

MenuItemToggle::~MenuItemToggle() {
    for (MenuItem* item : _subItems) item->release();
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (!item) return;
    item->retain();
    _subItems.push_back(item);
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    return _selectedIndex < _subItems.size() ? _subItems[_selectedIndex] : nullptr;
}

void MenuItemToggle::setSelectedIndex(unsigned int index) {
    if (index >= _subItems.size()) return;
    if (index == _selectedIndex && getChildByTag(kCurrentItemTag)) return;
    _selectedIndex = index;
    // Detached without cleanup, because the face stays in the list and may come back.
    if (Node* shown = getChildByTag(kCurrentItemTag)) removeChild(shown, false);
    MenuItem* item = _subItems[_selectedIndex];
    item->setTag(kCurrentItemTag);
    addChild(item, 0);
    const Size& size = item->getContentSize();
    setContentSize(size);
    // Menu items get a centred anchor at init, so an 80x40 face placed at (40, 20) fills the
    // toggle exactly.
    item->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
}

void MenuItemToggle::activate() {
    if (!_enabled) return;
    // Wraps round: with three faces, index 2 goes to (2 + 1) % 3 = 0. The switch comes before the
    // callback, which therefore reads the new index, and the faces' own callbacks are not run.
    setSelectedIndex(static_cast<unsigned int>((_selectedIndex + 1) % _subItems.size()));
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem()) item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    if (_enabled == enabled) return;
    MenuItem::setEnabled(enabled);
    // Reaches the hidden faces too, so that a later switch shows one in the matching state.
    for (MenuItem* item : _subItems) item->setEnabled(enabled);
}

}  // namespace engine
