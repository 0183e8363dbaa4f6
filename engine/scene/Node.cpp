/*
 * Keeps the scene tree: placement, colour and opacity, children in drawing order, and the hooks
 * run when a node enters or leaves the running scene. A parent holds one reference to each child,
 * taken in insertChild() and given up when the child is removed or the parent destroyed. Setters
 * mark the transform or the child order as stale, and both are worked out again when next needed,
 * whereas opacity and colour are pushed down the tree at once. Timers and actions live in the
 * Director's scheduler and action manager under the node's address, paused while the node is not
 * running.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Action.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace engine {
namespace {

// Ranks siblings of equal z-order; global so that a re-added child always lands on top.
uint64_t g_nextOrderOfArrival = 1;

constexpr float kPi = 3.14159265358979323846f;

}  // namespace

Node::Node() = default;

Node::~Node() {
    // Whatever still refers to this node by address must forget it before the address is reused.
    scheduler()->unscheduleAllForTarget(this);
    eventDispatcher()->removeEventListenersForTarget(this);
    // A child's destructor may reach back to this node (a snake taking its trail off the world it is in), so
    // the list is taken out and every child orphaned before the first one is released.
    std::vector<Node*> children;
    children.swap(_children);
    for (Node* child : children) child->_parent = nullptr;
    for (Node* child : children) child->release();
}

Scheduler* Node::scheduler() { return Director::getInstance()->getScheduler(); }
ActionManager* Node::actionManager() { return Director::getInstance()->getActionManager(); }
EventDispatcher* Node::eventDispatcher() { return Director::getInstance()->getEventDispatcher(); }

// ---- Children ---------------------------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->_localZOrder : 0); }

void Node::addChild(Node* child, int localZOrder) {
    if (!canAdopt(child)) return;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!canAdopt(child)) return;
    child->_tag = tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!canAdopt(child)) return;
    child->_name = name;
    insertChild(child, localZOrder);
}

bool Node::canAdopt(const Node* child) const {
    if (!child) return false;
    if (child->_parent || child == this) {
        // A node has one place in the tree; adding it twice is a bug in the caller, worth a line.
        log("Node::addChild: the child (tag %d) already has a parent", child->_tag);
        return false;
    }
    return true;
}

// Common end of the addChild() overloads; canAdopt() must have passed. The parent, order and
// displayed colours are all in place before the enter hooks run, as those may look at them or
// change the list.
void Node::insertChild(Node* child, int localZOrder) {
    child->retain();
    child->_localZOrder = localZOrder;
    child->_orderOfArrival = g_nextOrderOfArrival++;
    child->_parent = this;
    _children.push_back(child);
    // Appending keeps the order unless the new child belongs before the current last one.
    if (_children.size() > 1 && _children[_children.size() - 2]->_localZOrder > localZOrder) {
        // Children with z-orders 0 and 5 followed by a new 3 need a sort, as 5 > 3; a new 5 would
        // not, since equal orders rank by arrival.
        _reorderChildDirty = true;
    }
    // 255 and white are the neutral factors: a parent that does not cascade leaves the child its
    // own values.
    child->updateDisplayedOpacity(_cascadeOpacityEnabled ? _displayedOpacity : 255);
    child->updateDisplayedColor(_cascadeColorEnabled ? _displayedColor : Color3B::WHITE);
    if (_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : _children) {
        if (child->_tag == tag) return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : _children) {
        if (child->_name == name) return child;
    }
    return nullptr;
}

// Runs the exit hooks while the parent link is still set. The caller takes the child off the list
// and gives up the reference.
void Node::childLeaves(Node* child, bool cleanup) {
    if (child->_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->_parent = nullptr;
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->_parent != this) return;
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return;
    childLeaves(child, cleanup);
    // Found again: onExit overrides may have changed the list.
    it = std::find(_children.begin(), _children.end(), child);
    if (it != _children.end()) _children.erase(it);
    child->release();
}

// Removes many children in one or two passes over the list instead of a search for each. The first
// loop marks them and runs their exit hooks, and the passes after it cut them from the list.
void Node::removeChildren(const std::vector<Node*>& leaving, bool cleanup) {
    bool any = false;
    for (Node* child : leaving) {
        // Null entries, other nodes' children and repeats are passed over. The mark is set before
        // the hooks run, so a nested call from a hook does not take the same child twice.
        if (!child || child->_parent != this || child->_leaving) continue;
        child->_leaving = true;
        childLeaves(child, cleanup);
        any = true;
    }
    if (!any) return;
    // Every entry holds one reference; a leaving entry's goes with the frame's pool, so that no destructor
    // (which may remove a sibling) runs while the list is cut. A caller that walked its children lists them
    // in child order: then pointers alone find them, without touching the other nodes.
    size_t next = 0;
    auto skipToLeaving = [&] {
        while (next < leaving.size() && !(leaving[next] && leaving[next]->_leaving)) ++next;
    };
    auto drop = [](Node* child) {
        child->_leaving = false;
        child->autorelease();
    };
    skipToLeaving();
    size_t kept = 0;
    for (size_t i = 0; i < _children.size(); ++i) {
        Node* child = _children[i];
        // With children A B C D E and the list {B, D}, this pass drops both and ends with A C E.
        // With {D, B} it drops D but has already passed B, which the second pass finds by its
        // mark.
        if (next < leaving.size() && child == leaving[next]) {
            drop(child);
            ++next;
            skipToLeaving();
            continue;
        }
        _children[kept++] = child;
    }
    _children.resize(kept);
    if (next == leaving.size()) return;
    // Listed out of order: whatever is still marked is found by its mark.
    kept = 0;
    for (size_t i = 0; i < _children.size(); ++i) {
        Node* child = _children[i];
        if (child->_leaving) drop(child);
        else _children[kept++] = child;
    }
    _children.resize(kept);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> children;
    // With the list already empty, a removeChild() call from an exit hook finds nothing to erase
    // and cannot release the child twice. Children added by a hook go into the new list and stay.
    children.swap(_children);
    for (Node* child : children) {
        childLeaves(child, cleanup);
        child->release();
    }
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

// The parent may hold the last reference, so this node can be destroyed before the call returns; a
// caller must not touch it afterwards unless it holds its own.
void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) _parent->removeChild(this, cleanup);
}

// A new arrival number puts the child above siblings of the same z-order. The list itself is
// sorted on the next visit().
void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->_parent != this) return;
    child->_localZOrder = localZOrder;
    child->_orderOfArrival = g_nextOrderOfArrival++;
    _reorderChildDirty = true;
}

void Node::sortAllChildren() {
    if (!_reorderChildDirty) return;
    // std::sort is not stable; the arrival numbers, which are unique, settle equal z-orders.
    std::sort(_children.begin(), _children.end(), [](const Node* a, const Node* b) {
        if (a->_localZOrder != b->_localZOrder) return a->_localZOrder < b->_localZOrder;
        return a->_orderOfArrival < b->_orderOfArrival;
    });
    _reorderChildDirty = false;
}

// ---- Placement ----------------------------------------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    _position = position;
    _transformDirty = true;
}

void Node::setAnchorPoint(const Vec2& anchor) {
    _anchorPoint = anchor;
    // The anchor is a fraction of the content size, kept in points as well: (0.5, 0.5) of 200x100
    // is (100, 50). setContentSize() has to refresh the same product.
    _anchorPointInPoints = Vec2(_contentSize.width * anchor.x, _contentSize.height * anchor.y);
    _transformDirty = true;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    _ignoreAnchorPointForPosition = ignore;
    _transformDirty = true;
}

void Node::setContentSize(const Size& size) {
    _contentSize = size;
    _anchorPointInPoints = Vec2(size.width * _anchorPoint.x, size.height * _anchorPoint.y);
    _transformDirty = true;
}

void Node::setRotation(float degrees) {
    _rotation = degrees;
    _transformDirty = true;
}

void Node::setScale(float scale) { setScale(scale, scale); }

void Node::setScale(float scaleX, float scaleY) {
    _scaleX = scaleX;
    _scaleY = scaleY;
    _transformDirty = true;
}

void Node::setScaleX(float scaleX) {
    _scaleX = scaleX;
    _transformDirty = true;
}

void Node::setScaleY(float scaleY) {
    _scaleY = scaleY;
    _transformDirty = true;
}

void Node::setLocalZOrder(int localZOrder) {
    // An unchanged z-order returns early, so the node keeps its place among siblings of the same
    // order.
    if (_localZOrder == localZOrder) return;
    if (_parent) {
        _parent->reorderChild(this, localZOrder);
    } else {
        _localZOrder = localZOrder;
    }
}

// In the parent's space, from this node's own content size; children that stick out are not
// counted.
Rect Node::getBoundingBox() const { return getNodeToParentTransform().boundsOf(_contentSize); }

// ---- Colour and opacity -------------------------------------------------------------------------------------

void Node::setOpacity(uint8_t opacity) {
    _opacity = opacity;
    uint8_t parentOpacity = (_parent && _parent->_cascadeOpacityEnabled) ? _parent->_displayedOpacity : 255;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The two opacities multiply with 255 as one: 128 under a parent shown at 128 gives 16384 /
    // 255 = 64, rounded down.
    _displayedOpacity = static_cast<uint8_t>(_opacity * parentOpacity / 255);
    updateColor();
    if (_cascadeOpacityEnabled) {
        for (Node* child : _children) child->updateDisplayedOpacity(_displayedOpacity);
    }
}

void Node::setColor(const Color3B& color) {
    _color = color;
    Color3B parentColor = (_parent && _parent->_cascadeColorEnabled) ? _parent->_displayedColor : Color3B::WHITE;
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    _displayedColor = Color3B(static_cast<uint8_t>(_color.r * parentColor.r / 255),
                              static_cast<uint8_t>(_color.g * parentColor.g / 255),
                              static_cast<uint8_t>(_color.b * parentColor.b / 255));
    updateColor();
    if (_cascadeColorEnabled) {
        for (Node* child : _children) child->updateDisplayedColor(_displayedColor);
    }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (_cascadeOpacityEnabled == enabled) return;
    _cascadeOpacityEnabled = enabled;
    // Switching the cascade off passes 255 down, which gives the children back their own opacity.
    uint8_t cascaded = enabled ? _displayedOpacity : 255;
    for (Node* child : _children) child->updateDisplayedOpacity(cascaded);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (_cascadeColorEnabled == enabled) return;
    _cascadeColorEnabled = enabled;
    Color3B cascaded = enabled ? _displayedColor : Color3B::WHITE;
    for (Node* child : _children) child->updateDisplayedColor(cascaded);
}

// ---- Transforms ---------------------------------------------------------------------------------------------

const AffineTransform& Node::getNodeToParentTransform() const {
    if (!_transformDirty) return _transform;
    // parent = R * S * (local - anchor) + position, where `position` holds the anchor, or the lower-left
    // corner when the anchor is ignored for positioning. Rotation is clockwise in a y-up space.
    float c = 1.f, s = 0.f;
    if (_rotation != 0.f) {
        float radians = _rotation * kPi / 180.f;
        c = std::cos(radians);
        s = std::sin(radians);
    }
    AffineTransform t;
    t.a = c * _scaleX;
    // At 90 degrees and scale 1, c is 0 and s is 1, so the local x axis (1, 0) goes to (0, -1),
    // pointing down: a clockwise turn.
    t.b = -s * _scaleX;
    t.c = s * _scaleY;
    t.d = c * _scaleY;
    Vec2 origin = _position;
    // For an ignored anchor the position names the unscaled lower-left corner; the anchor, still
    // the centre of scale and rotation, sits its own offset away.
    if (_ignoreAnchorPointForPosition) origin += _anchorPointInPoints;
    // Solves for the offset that puts the anchor on origin. With scale 2, no rotation, anchor
    // (100, 50) and origin (400, 300), tx is 400 - 200 = 200 and ty is 300 - 100 = 200.
    t.tx = origin.x - (t.a * _anchorPointInPoints.x + t.c * _anchorPointInPoints.y);
    t.ty = origin.y - (t.b * _anchorPointInPoints.x + t.d * _anchorPointInPoints.y);
    _transform = t;
    _transformDirty = false;
    return _transform;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = _parent; p; p = p->_parent) t = p->getNodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

// The same point measured from the anchor instead of the lower-left corner: with the anchor at
// (100, 50), node point (100, 50) becomes (0, 0).
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

// ---- Life in the running scene ------------------------------------------------------------------------------

namespace {

// Calls `visit` for each of the children as they are when the walk begins: the hooks it runs may add or
// remove siblings. The lists are kept on one stack that nested walks (a child's own children) build on, so
// that entering and leaving the scene allocate nothing once the stack has grown. Main thread only, as every
// node is. Never destroyed, so that scenes torn down at exit can still walk.
std::vector<Node*>& walkStack() {
    static std::vector<Node*>& stack = *new std::vector<Node*>();
    return stack;
}

template <class Visit>
void forEachChildAtStart(const std::vector<Node*>& children, Visit visit) {
    std::vector<Node*>& stack = walkStack();
    const size_t begin = stack.size();
    // A node with three children takes slots 0 to 2; the first child's own two children take 3 and
    // 4 and are cut off again before the outer walk reads slot 1.
    stack.insert(stack.end(), children.begin(), children.end());
    const size_t end = stack.size();
    for (size_t i = begin; i < end; ++i) visit(stack[i]);  // by index: nested walks may move the stack
    stack.resize(begin);
}

}  // namespace

void Node::reserveChildWalks(size_t nodes) { walkStack().reserve(nodes); }

void Node::onEnter() {
    // Set before the hooks, so a child that a hook adds is entered by insertChild() at once; the
    // _running test below keeps children from entering twice.
    _running = true;
    resume();
    forEachChildAtStart(_children, [this](Node* child) {
        if (child->_parent == this && !child->_running) child->onEnter();
    });
}

void Node::onEnterTransitionDidFinish() {
    forEachChildAtStart(_children, [this](Node* child) {
        if (child->_parent == this) child->onEnterTransitionDidFinish();
    });
}

void Node::onExitTransitionDidStart() {
    forEachChildAtStart(_children, [this](Node* child) {
        if (child->_parent == this) child->onExitTransitionDidStart();
    });
}

// Children leave before their parent, the reverse of onEnter(). Timers and actions are paused, not
// removed, so a scene covered by a push carries on when it returns.
void Node::onExit() {
    forEachChildAtStart(_children, [this](Node* child) {
        if (child->_parent == this && child->_running) child->onExit();
    });
    pause();
    _running = false;
}

// Drops actions and timers for the whole subtree; unlike the pause in onExit(), nothing is left to
// resume.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    for (Node* child : _children) child->cleanup();
}

void Node::pause() {
    scheduler()->pauseTarget(this);
    actionManager()->pauseTarget(this);
}

void Node::resume() {
    scheduler()->resumeTarget(this);
    actionManager()->resumeTarget(this);
}

// ---- Per-frame update and timers ----------------------------------------------------------------------------

void Node::scheduleUpdateWithPriority(int priority) {
    // Starts paused when the node is not running; onEnter() resumes it. The lambda holds a bare
    // this, which is why the destructor takes the node out of the scheduler.
    scheduler()->scheduleUpdate(this, priority, !_running, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() { scheduler()->unscheduleUpdate(this); }

void Node::schedule(ScheduleCallback callback, const std::string& key) {
    schedule(std::move(callback), 0.f, kRepeatForever, 0.f, key);
}

void Node::schedule(ScheduleCallback callback, float interval, const std::string& key) {
    schedule(std::move(callback), interval, kRepeatForever, 0.f, key);
}

void Node::schedule(ScheduleCallback callback, float interval, unsigned int repeat, float delay,
                    const std::string& key) {
    scheduler()->schedule(std::move(callback), this, interval, repeat, delay, !_running, key);
}

void Node::scheduleOnce(ScheduleCallback callback, float delay, const std::string& key) {
    schedule(std::move(callback), 0.f, 0, delay, key);
}

void Node::unschedule(const std::string& key) { scheduler()->unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const { return scheduler()->isScheduled(key, this); }

void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay) {
    scheduler()->schedule(selector, this, interval, repeat, delay, !_running);
}

void Node::scheduleOnce(SEL_SCHEDULE selector, float delay) { schedule(selector, 0.f, 0, delay); }

void Node::unschedule(SEL_SCHEDULE selector) { scheduler()->unschedule(selector, this); }

bool Node::isScheduled(SEL_SCHEDULE selector) const { return scheduler()->isScheduled(selector, this); }

void Node::unscheduleAllCallbacks() { scheduler()->unscheduleAllForTarget(this); }

// ---- Actions ------------------------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // Like the timers, an action added outside the running scene waits, paused, until onEnter().
    actionManager()->addAction(action, this, !_running);
    return action;
}

void Node::stopAction(Action* action) { actionManager()->removeAction(action); }

void Node::stopAllActions() { actionManager()->removeAllActionsFromTarget(this); }

void Node::stopActionByTag(int tag) { actionManager()->removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return actionManager()->getActionByTag(tag, this); }

size_t Node::getNumberOfRunningActions() const { return actionManager()->getNumberOfRunningActionsInTarget(this); }

// ---- Drawing ------------------------------------------------------------------------------------------------

void Node::visit(DrawList& list, const AffineTransform& parentToScreen) {
    // A hidden node hides its whole subtree, as its children are drawn from here.
    if (!_visible) return;
    AffineTransform toScreen = parentToScreen * getNodeToParentTransform();
    if (_reorderChildDirty) sortAllChildren();
    size_t i = 0;
    const size_t n = _children.size();
    // Children below zero are drawn before the node and so behind it, the others after it: orders
    // -1, 0, 2 give child -1, the node, child 0, child 2. The loop stops at the first order of
    // zero or more, which is why the list must be sorted by now.
    for (; i < n && _children[i]->_localZOrder < 0; ++i) _children[i]->visit(list, toScreen);
    draw(list, toScreen);
    for (; i < n; ++i) _children[i]->visit(list, toScreen);
}

}  // namespace engine
