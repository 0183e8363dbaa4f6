// Reference counting for every engine object. An object starts with one reference owned by its creator;
// `create` factories hand that reference to the autorelease pool, which drops it at the end of the frame
// unless someone (a parent node, an action, a cache) has retained the object meanwhile.
#pragma once

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++_referenceCount; }
    // Drops one reference and deletes the object when none is left.
    void release();
    // Puts the creator's reference into the current autorelease pool.
    Ref* autorelease();
    unsigned int getReferenceCount() const { return _referenceCount; }

protected:
    Ref() = default;

private:
    unsigned int _referenceCount = 1;
};

// Holds the references given up by autorelease() until clear(), which the Director calls once per frame.
class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();
    void addObject(Ref* object) { _objects.push_back(object); }
    // Releases every object added so far; objects autoreleased while clearing wait for the next clear.
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return _objects.size(); }

private:
    std::vector<Ref*> _objects;
};

// Retains what it points at and releases it when reset or destroyed; for members that own a Ref.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : _p(p) { if (_p) _p->retain(); }  // NOLINT: implicit by design
    RefPtr(const RefPtr& o) : RefPtr(o._p) {}
    RefPtr& operator=(const RefPtr& o) { reset(o._p); return *this; }
    RefPtr& operator=(T* p) { reset(p); return *this; }
    ~RefPtr() { if (_p) _p->release(); }
    void reset(T* p = nullptr) {
        if (p) p->retain();
        if (_p) _p->release();
        _p = p;
    }
    T* get() const { return _p; }
    T* operator->() const { return _p; }
    T& operator*() const { return *_p; }
    explicit operator bool() const { return _p != nullptr; }

private:
    T* _p = nullptr;
};

}  // namespace engine

// The factory every engine and game class uses: allocate, run init(args...), hand the object to the
// autorelease pool; on a failed init release the half-built object and return null.
#define ENGINE_CREATE_FUNC(T)                                  \
    template <class... Args>                                   \
    static T* create(Args&&... args) {                         \
        T* object = new (std::nothrow) T();                    \
        if (object && object->init(std::forward<Args>(args)...)) { \
            object->autorelease();                             \
            return object;                                     \
        }                                                      \
        delete object;                                         \
        return nullptr;                                        \
    }
