/*
 * Runs clip loads on helper threads and hands each result to the caller that takes it. A request
 * adds an entry to a map and its key to a queue; a helper pops the key, loads with the mutex
 * released, then fills the entry and marks it Done. Taking a finished entry removes it, while a
 * path with no entry, or one still queued, is loaded on the caller's own thread. The static
 * functions all work on one process-wide Loader, whose mutex guards the queue, the entries and the
 * stop flag.
 */
#include "platform/audio/ClipLoader.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/core/Threads.h"

namespace platform {

namespace {

// Held by shared_ptr so that a helper or a waiting Take can go on using it after it has left the
// map.
struct Entry {
    enum class State { Queued, Loading, Done };
    State state = State::Queued;
    std::shared_ptr<const ClipData> data;
    std::string error;
};

using Key = std::pair<std::string, ClipLoadMode>;

class Loader {
  public:
    static Loader& Get() {
        static Loader loader;
        return loader;
    }

    ~Loader() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            queue_.clear();
        }
        work_.notify_all();
        // A helper in the middle of a load finishes it before it sees stop_, so this can block for
        // as long as a decode takes.
        for (std::thread& t : threads_) t.join();
    }

    void Request(const std::vector<std::string>& paths, ClipLoadMode mode) {
        if constexpr (!kHaveThreads) return;  // without threads each clip loads where it is taken
        std::lock_guard lock(mutex_);
        for (const std::string& path : paths) {
            // The mode is part of the key: one path asked for in two modes is loaded twice.
            Key key{path, mode};
            if (entries_.count(key)) continue;
            entries_.emplace(key, std::make_shared<Entry>());
            queue_.push_back(std::move(key));
        }
        // Starts helpers up to the full count, however short the queue. They block on mutex_ until
        // this call returns, and stay for later requests.
        while (!queue_.empty() && static_cast<int>(threads_.size()) < ClipLoader::Workers()) {
            threads_.emplace_back([this] { Work(); });
        }
        work_.notify_all();
    }

    std::shared_ptr<const ClipData> Take(const std::string& path, ClipLoadMode mode,
                                         std::string& error) {
        {
            std::unique_lock lock(mutex_);
            const Key key{path, mode};
            auto it = entries_.find(key);
            if (it != entries_.end()) {
                std::shared_ptr<Entry> e = it->second;
                if (e->state == Entry::State::Queued) {
                    // Loaded here and now: waiting behind the rest of the queue would be longer.
                    std::erase(queue_, key);
                    // Key and entry go under the same lock, so no helper can pick the clip up and
                    // load it a second time.
                    entries_.erase(it);
                } else {
                    // The wait releases the mutex and the map may change meanwhile, so from here
                    // the entry is reached through e and erased by key, not through the iterator.
                    done_.wait(lock, [&] { return e->state == Entry::State::Done; });
                    entries_.erase(key);
                    error = std::move(e->error);
                    return std::move(e->data);
                }
            }
        }
        // Reached with the lock released, so a slow decode here holds up neither the helpers nor
        // other callers.
        return ClipData::Load(path, mode, error);
    }

    bool Ready(const std::string& path, ClipLoadMode mode) {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(Key{path, mode});
        return it != entries_.end() && it->second->state == Entry::State::Done;
    }

    void Forget() {
        std::unique_lock lock(mutex_);
        queue_.clear();
        // Queued entries are still in the map but no longer in the queue, so no helper will finish
        // them; only those being loaded are waited for.
        done_.wait(lock, [&] {
            return std::none_of(entries_.begin(), entries_.end(), [](const auto& kv) {
                return kv.second->state == Entry::State::Loading;
            });
        });
        entries_.clear();
    }

    size_t pending() {
        std::lock_guard lock(mutex_);
        return static_cast<size_t>(
            std::count_if(entries_.begin(), entries_.end(),
                          [](const auto& kv) { return kv.second->state != Entry::State::Done; }));
    }

  private:
    void Work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            Key key = std::move(queue_.front());
            queue_.pop_front();
            auto it = entries_.find(key);
            if (it == entries_.end()) continue;
            std::shared_ptr<Entry> e = it->second;
            // Set before the unlock, so a Take that arrives during the load waits for it instead
            // of loading the file again.
            e->state = Entry::State::Loading;
            lock.unlock();
            std::string error;
            auto data = ClipData::Load(key.first, key.second, error);
            // A clip that would decode when first played is decoded now. One whose body fails
            // is still handed out, as Load hands it out, to report the failure when played.
            std::string unused;
            if (data && data->onDemand()) data->Preload(unused);
            lock.lock();
            e->data = std::move(data);
            e->error = std::move(error);
            e->state = Entry::State::Done;
            // Wakes every waiter, since callers waiting for different clips share this condition
            // and each checks its own entry.
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable work_;  // the queue has work, or the loader is stopping
    std::condition_variable done_;  // a load ended
    std::deque<Key> queue_;
    std::map<Key, std::shared_ptr<Entry>> entries_;  // queued, loading, or loaded and not taken
    std::vector<std::thread> threads_;
    bool stop_ = false;
};

}  // namespace

void ClipLoader::Request(const std::vector<std::string>& paths, ClipLoadMode mode) {
    Loader::Get().Request(paths, mode);
}

std::shared_ptr<const ClipData> ClipLoader::Take(const std::string& path, ClipLoadMode mode,
                                                 std::string& error) {
    return Loader::Get().Take(path, mode, error);
}

bool ClipLoader::Ready(const std::string& path, ClipLoadMode mode) {
    return Loader::Get().Ready(path, mode);
}

void ClipLoader::Forget() {
    Loader::Get().Forget();
}

size_t ClipLoader::pending() {
    return Loader::Get().pending();
}

namespace {
// Atomic because it is set and read without necessarily holding the loader's mutex.
std::atomic<bool> g_backToBack{false};
}

void ClipLoader::SetFramesBackToBack(bool on) {
    g_backToBack = on;
}

int ClipLoader::Workers() {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // An unknown core count is reported as 0, and the clamp lifts the resulting -2 to one helper.
    // Eight cores give 6, cut to 4 normally and left at 6 when frames run back to back.
    return std::clamp(cores - 2, 1, g_backToBack ? 12 : 4);
}

}  // namespace platform
