#pragma once

#include "platform/d3d9/d3d9_interfaces.h"

#include <utility>

namespace d3d9 {

// Implements the reference count of one interface; the last Release deletes the object.
template <class Interface> class RefCounted : public Interface {
public:
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    ULONG References() const { return m_references; }

protected:
    RefCounted() = default;
    virtual ~RefCounted() = default;

private:
    ULONG m_references = 1;
};

// One counted reference held by the device (its bindings) or by a test.
template <class T> class Ref {
public:
    Ref() = default;
    // Adds a reference of its own.
    explicit Ref(T* object) : m_object(object)
    {
        if (m_object) {
            m_object->AddRef();
        }
    }
    Ref(const Ref& other) : Ref(other.m_object) {}
    Ref(Ref&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    Ref& operator=(Ref other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~Ref()
    {
        if (m_object) {
            m_object->Release();
        }
    }

    // Takes over a reference the caller already owns (a creating call's).
    static Ref Adopt(T* object)
    {
        Ref ref;
        ref.m_object = object;
        return ref;
    }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

}  // namespace d3d9
