#pragma once
// Ref<T>: a weak reference to a game object or component. It tests false (and compares equal
// to nullptr) once its object has been destroyed, so published statics and fields that can
// outlive their object are always safe to test before use.
#include <cassert>
#include <cstddef>
#include <type_traits>

#include "platform/core/Object.h"

namespace platform {

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : handle_(p ? static_cast<const Object*>(p)->handle() : Handle{}) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return static_cast<T*>(ObjectTable::Get(handle_)); }
    operator T*() const { return get(); }
    T* operator->() const {
        T* p = get();
        assert(p && "Ref used after its object was destroyed");
        return p;
    }
    T& operator*() const { return *operator->(); }
    Handle handle() const { return handle_; }

    // Two refs are equal when they resolve to the same live object, or are both dead/none.
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return static_cast<const void*>(get()) == static_cast<const void*>(o.get());
    }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(T* p) const { return get() == p; }

  private:
    Handle handle_;
};

}  // namespace platform
