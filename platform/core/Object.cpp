/*
 * Ties the object table to object lifetime: the Object constructor takes a slot through Add and
 * the destructor returns it through Remove. Freed slots are reused last in, first out, while
 * instance ids only count up. There is no locking, so threads must not create or destroy objects
 * concurrently.
 */
#include "platform/core/Object.h"

namespace platform {

namespace {
int64_t gNextInstanceId = 1;
size_t gLive = 0;
}  // namespace

Object::Object() : handle_(ObjectTable::Add(this)), instanceId_(gNextInstanceId++) {}
Object::~Object() {
    ObjectTable::Remove(handle_);
}

std::vector<ObjectTable::Slot>& ObjectTable::Slots() {
    static std::vector<Slot> slots(1);  // slot 0 stays empty: it is "none"
    return slots;
}

std::vector<uint32_t>& ObjectTable::FreeList() {
    static std::vector<uint32_t> free;
    return free;
}

Handle ObjectTable::Add(Object* o) {
    auto& slots = Slots();
    auto& free = FreeList();
    uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.push_back({});
    }
    slots[index].object = o;
    ++gLive;
    return {index, slots[index].generation};
}

// Stale handles are ignored, so removing one twice cannot free its slot twice. After {5, 1} is
// removed, slot 5 holds generation 2 and the next Add returns {5, 2}.
void ObjectTable::Remove(Handle h) {
    auto& slots = Slots();
    if (h.index == 0 || h.index >= slots.size() || slots[h.index].generation != h.generation)
        return;
    slots[h.index].object = nullptr;
    // Generation 0 is never handed out, so a wrapped counter cannot revive "none".
    if (++slots[h.index].generation == 0) slots[h.index].generation = 1;
    FreeList().push_back(h.index);
    --gLive;
}

size_t ObjectTable::LiveCount() {
    return gLive;
}

}  // namespace platform
