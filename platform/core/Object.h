#pragma once
// Base of everything that lives in the engine's object table (game objects and components)
// and the generational handles that refer to them.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A slot index plus the generation of the slot; index 0 means "none".
struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0;
    constexpr bool operator==(const Handle&) const = default;
};

class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Handle handle() const { return handle_; }
    // Unique for the life of the process; never reused, unlike slots.
    int64_t GetInstanceID() const { return instanceId_; }

  private:
    Handle handle_;
    int64_t instanceId_;
};

// The slot table behind every handle. A slot's generation moves on when its object dies, so
// old handles stop resolving.
class ObjectTable {
  public:
    static Handle Add(Object* o);
    static void Remove(Handle h);
    static Object* Get(Handle h) {
        auto& s = Slots();
        if (h.index == 0 || h.index >= s.size()) return nullptr;
        const Slot& slot = s[h.index];
        return slot.generation == h.generation ? slot.object : nullptr;
    }
    static size_t LiveCount();

  private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    static std::vector<Slot>& Slots();
    static std::vector<uint32_t>& FreeList();
};

}  // namespace platform
