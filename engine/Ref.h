// Intrusive reference counting for engine objects, an owning smart pointer and a weak handle.
//
// Ownership rules: a node belongs to its parent (the parent holds a RefPtr), lists that keep nodes hold
// a RefPtr of their own. Code that only looks at a node owned elsewhere keeps a WeakRef: it reads empty
// as soon as the node is destroyed, so it can never dangle.
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <utility>

namespace engine {

class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++refCount_; }
    // Destroys the object when the last reference goes.
    void release();
    uint32_t getReferenceCount() const { return refCount_; }

    // Shared flag that outlives the object and reads false once it is destroyed (used by WeakRef).
    const std::shared_ptr<bool>& aliveFlag();

private:
    uint32_t refCount_ = 0;
    std::shared_ptr<bool> alive_;
};

// Owning pointer: retains on copy, releases on destruction.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& o) : RefPtr(static_cast<T*>(o.get())) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(const RefPtr& o) { RefPtr(o).swap(*this); return *this; }
    RefPtr& operator=(RefPtr&& o) noexcept { RefPtr(std::move(o)).swap(*this); return *this; }
    RefPtr& operator=(T* p) { RefPtr(p).swap(*this); return *this; }

    void reset() {
        if (T* p = std::exchange(p_, nullptr)) p->release();
    }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }
    T* get() const { return p_; }
    T* operator->() const { assert(p_); return p_; }
    T& operator*() const { assert(p_); return *p_; }
    operator T*() const { return p_; }

private:
    T* p_ = nullptr;
};

// Creates a T with its first reference held by the returned pointer.
template <class T, class... Args>
RefPtr<T> makeRef(Args&&... args) {
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}

// Non-owning handle that reads empty once the object is destroyed.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(std::nullptr_t) {}
    WeakRef(T* p) { *this = p; }
    WeakRef& operator=(T* p) {
        p_ = p;
        alive_ = p ? std::weak_ptr<bool>(static_cast<Ref*>(p)->aliveFlag()) : std::weak_ptr<bool>();
        return *this;
    }
    WeakRef& operator=(std::nullptr_t) { reset(); return *this; }
    void reset() { p_ = nullptr; alive_.reset(); }

    T* get() const {
        auto flag = alive_.lock();
        return (flag && *flag) ? p_ : nullptr;
    }
    T* operator->() const { T* p = get(); assert(p); return p; }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* p) const { return get() == p; }

private:
    T* p_ = nullptr;
    std::weak_ptr<bool> alive_;
};

}  // namespace engine
