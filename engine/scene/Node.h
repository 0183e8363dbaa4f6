// The scene-graph node. A node owns its children (it retains them), draws itself between its negative-z
// children and the rest, and owns the timers, per-frame update and actions scheduled on it: they run only
// while the node is part of the running scene, and a removal with clean-up cancels them.
//
// Coordinates are y-up. A node's local space has its origin at the lower-left corner of its content; the
// anchor point (a fraction of the content size) is the point that sits at `position` in the parent and
// the centre of rotation and scale.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Action;
class ActionManager;
class DrawList;
class EventDispatcher;
class Scheduler;

// A member function that a timer calls with the time since its last call.
using SEL_SCHEDULE = void (Ref::*)(float);
using ScheduleCallback = std::function<void(float)>;

// Repeat count of a timer that never stops.
constexpr unsigned int kRepeatForever = 0xfffffffeu;

// Cache-line aligned, so that the fields a frame's visit reads (see below) lie in one line.
class alignas(64) Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    ENGINE_CREATE_FUNC(Node)
    virtual bool init() { return true; }
    ~Node() override;

    // ---- Children -------------------------------------------------------------------------------------
    // The child keeps its current z-order, tag and name unless given here.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);

    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Children in draw order once sorted (z-order, then insertion order); insertion order before that.
    const std::vector<Node*>& getChildren() const { return _children; }
    size_t getChildrenCount() const { return _children.size(); }
    // Room for this many children, for a node that knows it will hold many (adding then never reallocates).
    void reserveChildren(size_t count) { _children.reserve(count); }
    // Room ahead for walks over this many children at once (entering or leaving the scene walks every
    // child, and a long snake leaving walks each of its segments), so that those walks allocate nothing
    // below it. Past it the walks still work, and grow their storage.
    static void reserveChildWalks(size_t nodes);
    Node* getParent() const { return _parent; }

    // Removal stops the child's part in the running scene (onExit); `cleanup` also cancels its timers,
    // update and actions, and those of its descendants.
    virtual void removeChild(Node* child, bool cleanup = true);
    // Several children at once, in their order: one pass over the child list instead of a search for each
    // (a field of thousands of items losing a few every frame). Entries that are not children are skipped.
    // The removed nodes are released through the autorelease pool, at the end of the frame at the latest.
    void removeChildren(const std::vector<Node*>& leaving, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);

    virtual void reorderChild(Node* child, int localZOrder);
    // Sorts the children by z-order then insertion order when marked dirty; visit() calls it.
    virtual void sortAllChildren();
    // Adding a child or changing a child's z-order marks the children for re-sorting. A node with very
    // many children that all share one z-order may clear the mark before each visit: insertion order is
    // then draw order and no sort is paid.
    void setReorderChildDirty(bool dirty) { _reorderChildDirty = dirty; }
    bool isReorderChildDirty() const { return _reorderChildDirty; }

    // ---- Identity -------------------------------------------------------------------------------------
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    // An object the node keeps alive for its owner (retained while set).
    Ref* getUserObject() const { return _userObject.get(); }
    void setUserObject(Ref* object) { _userObject = object; }
    // An untyped pointer the node neither owns nor reads.
    void* getUserData() const { return _userData; }
    void setUserData(void* data) { _userData = data; }

    // ---- Placement ------------------------------------------------------------------------------------
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return _position; }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }

    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }
    // When set, `position` places the lower-left corner instead of the anchor point (layers and scenes).
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return _contentSize; }

    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return _rotation; }

    virtual void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The x scale; meaningful as "the" scale only while both agree.
    float getScale() const { return _scaleX; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }

    virtual void setVisible(bool visible) { _visible = visible; }
    bool isVisible() const { return _visible; }

    virtual void setLocalZOrder(int localZOrder);
    int getLocalZOrder() const { return _localZOrder; }
    // Rank among siblings of equal z-order: later insertions draw on top.
    uint64_t getOrderOfArrival() const { return _orderOfArrival; }

    // The content rectangle in the parent's space (axis-aligned bounds of the transformed content).
    Rect getBoundingBox() const;

    // ---- Colour and opacity ---------------------------------------------------------------------------
    // The displayed value is the node's own value times what its parent cascades (when the parent has
    // cascading enabled); drawing uses the displayed value.
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return _opacity; }
    uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return _color; }
    const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    virtual void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // ---- Transforms -----------------------------------------------------------------------------------
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverted(); }
    // To the space of the root of this node's tree (the scene's space, which is design space).
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverted(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The same, with node points measured from the anchor point instead of the lower-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;

    // ---- Life in the running scene --------------------------------------------------------------------
    // Overrides must call the base version.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    bool isRunning() const { return _running; }
    // Cancels this node's timers, update and actions, then its children's.
    virtual void cleanup();
    // Suspends and resumes this node's timers, update, actions; onEnter/onExit call them.
    void pause();
    void resume();

    // ---- Per-frame update and timers ------------------------------------------------------------------
    // Calls update(dt) every frame; lower priorities run first.
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt) {}

    // A timer calls back every `interval` seconds (every frame for 0) after an initial `delay`, 1 + repeat
    // times in all (kRepeatForever: until unscheduled). Scheduling an existing key again replaces the timer.
    void schedule(ScheduleCallback callback, const std::string& key);
    void schedule(ScheduleCallback callback, float interval, const std::string& key);
    void schedule(ScheduleCallback callback, float interval, unsigned int repeat, float delay,
                  const std::string& key);
    void scheduleOnce(ScheduleCallback callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;

    void schedule(SEL_SCHEDULE selector, float interval = 0.f, unsigned int repeat = kRepeatForever,
                  float delay = 0.f);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void unschedule(SEL_SCHEDULE selector);
    bool isScheduled(SEL_SCHEDULE selector) const;
    // Member functions of derived classes, e.g. schedule(&MyLayer::tick, 1.0f).
    template <class T>
    void schedule(void (T::*method)(float), float interval = 0.f, unsigned int repeat = kRepeatForever,
                  float delay = 0.f) {
        schedule(static_cast<SEL_SCHEDULE>(method), interval, repeat, delay);
    }
    template <class T>
    void scheduleOnce(void (T::*method)(float), float delay) {
        scheduleOnce(static_cast<SEL_SCHEDULE>(method), delay);
    }
    template <class T>
    void unschedule(void (T::*method)(float)) {
        unschedule(static_cast<SEL_SCHEDULE>(method));
    }
    template <class T>
    bool isScheduled(void (T::*method)(float)) const {
        return isScheduled(static_cast<SEL_SCHEDULE>(method));
    }
    // Every timer and the per-frame update of this node.
    void unscheduleAllCallbacks();

    // ---- Actions --------------------------------------------------------------------------------------
    // Starts the action on this node; it runs while the node is in the running scene. Returns the action.
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopAllActions();
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // ---- Drawing --------------------------------------------------------------------------------------
    // Adds this node's own quads; `nodeToScreen` maps local points to screen pixels. A plain node draws
    // nothing.
    virtual void draw(DrawList& list, const AffineTransform& nodeToScreen) {}
    // Draws the subtree: negative-z children, then this node, then the other children. An invisible node
    // hides its whole subtree.
    virtual void visit(DrawList& list, const AffineTransform& parentToScreen);

    // The services of the Director, for subclasses and helpers.
    static Scheduler* scheduler();
    static ActionManager* actionManager();
    static EventDispatcher* eventDispatcher();

protected:
    Node();
    // Called after the displayed colour or opacity changed, for nodes that bake them into vertices.
    virtual void updateColor() {}
    // Called after anything that changes the node-to-parent transform.
    void markTransformDirty() { _transformDirty = true; }

    // What every frame's visit reads comes first, so that it shares the object's first cache line with
    // the vtable pointer: a scene of ten thousand nodes is walked once a frame. (Members are laid out in
    // the order declared, whatever their access.)
    int _localZOrder = 0;
    bool _visible = true;
    bool _reorderChildDirty = false;

private:
    mutable bool _transformDirty = true;
    mutable AffineTransform _transform;  // node to parent, rebuilt when _transformDirty

protected:
    std::vector<Node*> _children;  // retained

    Node* _parent = nullptr;

    int _tag = kInvalidTag;
    std::string _name;
    RefPtr<Ref> _userObject;
    void* _userData = nullptr;

    Vec2 _position;
    Vec2 _anchorPoint;
    Vec2 _anchorPointInPoints;
    Size _contentSize;
    bool _ignoreAnchorPointForPosition = false;
    float _rotation = 0.f;
    float _scaleX = 1.f;
    float _scaleY = 1.f;
    uint64_t _orderOfArrival = 0;

    uint8_t _opacity = 255;
    uint8_t _displayedOpacity = 255;
    Color3B _color;
    Color3B _displayedColor;
    bool _cascadeOpacityEnabled = false;
    bool _cascadeColorEnabled = false;

    bool _running = false;

private:
    bool _leaving = false;  // marked while removeChildren takes it off its parent's list

    bool canAdopt(const Node* child) const;
    void insertChild(Node* child, int localZOrder);
    void childLeaves(Node* child, bool cleanup);

};

}  // namespace engine
