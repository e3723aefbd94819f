/*
 * Keeps decoded chunks of audio in memory for the whole process, keyed by file identity and chunk
 * number, within a budget of bytes. Find and Put move a chunk to the front of a list, and room is
 * made by dropping from its back. The budget starts at 0, which stores nothing until SetBudget
 * raises it. Chunks are handed out as shared references, so a dropped one lives on while a reader
 * holds it, though it no longer counts in the total.
 */
#include "platform/audio/DecodedChunks.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <list>
#include <map>
#include <mutex>
#include <utility>

namespace platform {

namespace {

struct Store {
    std::mutex mutex;
    std::atomic<size_t> budget{0};
    size_t bytes = 0;
    using Key = std::pair<std::string, int64_t>;
    // Most recently used first; the map points into it.
    std::list<std::pair<Key, DecodedChunks::Ref>> order;
    std::map<Key, std::list<std::pair<Key, DecodedChunks::Ref>>::iterator> index;

    // Counts capacity rather than length, as that is the memory held. Stored chunks are const, so
    // the same figure is added and later subtracted.
    static size_t Size(const DecodedChunks::Chunk& c) {
        return c.data.capacity() * sizeof(float) + sizeof(c);
    }
    // Under the lock: drops the least recently used until `extra` more bytes fit.
    void MakeRoom(size_t extra) {
        const size_t cap = budget.load(std::memory_order_relaxed);
        while (!order.empty() && bytes + extra > cap) {
            // The size and the key are both read from the last node, so it is popped only after
            // them. With a cap of 100, 90 held and 30 extra, chunks go until at most 70 remain.
            bytes -= Size(*order.back().second);
            index.erase(order.back().first);
            order.pop_back();
        }
    }
};

Store& S() {
    // Never destroyed: readers held by other statics may look here at exit.
    static Store* store = new Store();
    return *store;
}

}  // namespace

size_t DecodedChunks::FastRunBudget() {
    const char* env = std::getenv("PULSEHOP_SONG_STORE_MB");
    if (!env || !*env) return kFastRunBudget;
    char* end = nullptr;
    const double mb = std::strtod(env, &end);
    // Trailing text, negatives and NaN fall back to the default; the negated comparison is what
    // catches NaN. A plain 0 is accepted, and 1.5 gives 1572864 bytes.
    if (end == env || *end != '\0' || !(mb >= 0.0) || mb > 1e6) return kFastRunBudget;
    return static_cast<size_t>(mb * 1024.0 * 1024.0);
}

void DecodedChunks::SetBudget(size_t bytes) {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    s.budget.store(bytes, std::memory_order_relaxed);
    s.MakeRoom(0);
}

bool DecodedChunks::enabled() {
    return S().budget.load(std::memory_order_relaxed) > 0;
}

size_t DecodedChunks::bytes() {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    return s.bytes;
}

// Size and modification time are part of the identity, so a rewritten file stops matching its old
// chunks, which then age out. Empty when the file cannot be examined, which Find and Put treat as
// not storable.
std::string DecodedChunks::Identify(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
    return path + '\n' + std::to_string(static_cast<long long>(st.st_size)) + '\n' +
           std::to_string(static_cast<long long>(st.st_mtim.tv_sec)) + '.' +
           std::to_string(static_cast<long long>(st.st_mtim.tv_nsec));
}

DecodedChunks::Ref DecodedChunks::Find(const std::string& file, int64_t chunk) {
    Store& s = S();
    if (file.empty() || !enabled()) return nullptr;
    std::lock_guard lock(s.mutex);
    auto it = s.index.find({file, chunk});
    if (it == s.index.end()) return nullptr;
    // Splicing moves the node without invalidating its iterator, so the index needs no update.
    s.order.splice(s.order.begin(), s.order, it->second);
    return it->second->second;
}

// Leaves the order alone: asking does not count as a use.
bool DecodedChunks::Has(const std::string& file, int64_t chunk) {
    Store& s = S();
    if (file.empty() || !enabled()) return false;
    std::lock_guard lock(s.mutex);
    return s.index.count({file, chunk}) != 0;
}

DecodedChunks::Ref DecodedChunks::Put(const std::string& file, int64_t chunk, Chunk data) {
    auto ref = std::make_shared<const Chunk>(std::move(data));
    Store& s = S();
    if (file.empty()) return ref;
    const size_t size = Store::Size(*ref);
    std::lock_guard lock(s.mutex);
    // Checked before making room, or a chunk too big for the whole budget would empty the store
    // and still not fit.
    if (size > s.budget.load(std::memory_order_relaxed)) return ref;
    Store::Key key{file, chunk};
    if (auto it = s.index.find(key); it != s.index.end()) {
        // Decoded twice (two plays of one file at once): the same samples either way.
        s.order.splice(s.order.begin(), s.order, it->second);
        return it->second->second;
    }
    s.MakeRoom(size);
    s.order.emplace_front(key, ref);
    s.index.emplace(std::move(key), s.order.begin());
    s.bytes += size;
    return ref;
}

}  // namespace platform
