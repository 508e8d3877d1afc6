#pragma once

#include "platform/d3d9/d3d9_interfaces.h"

#include <utility>

namespace d3d9 {

// Implements the reference count of one interface; the last Release deletes the object.
template <class Interface> class RefCounted : public Interface {
public:
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override
    {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }
    ULONG References() const { return references_; }

protected:
    RefCounted() = default;
    virtual ~RefCounted() = default;

private:
    ULONG references_ = 1;
};

// One counted reference held by the device (its bindings) or by a test.
template <class T> class Ref {
public:
    Ref() = default;
    // Adds a reference of its own.
    explicit Ref(T* object) : object_(object)
    {
        if (object_)
            object_->AddRef();
    }
    Ref(const Ref& other) : Ref(other.object_) {}
    Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Ref& operator=(Ref other) noexcept
    {
        std::swap(object_, other.object_);
        return *this;
    }
    ~Ref()
    {
        if (object_)
            object_->Release();
    }

    // Takes over a reference the caller already owns (a creating call's).
    static Ref Adopt(T* object)
    {
        Ref ref;
        ref.object_ = object;
        return ref;
    }

    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

}  // namespace d3d9
