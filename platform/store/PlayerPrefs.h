#pragma once
// The persistent key/value store: ints, floats and strings by key, written at once on every
// change (one statement per change, no batching), so nothing already stored is lost when the
// game is killed. Backed by SQLite in WAL mode in the player's data folder.
//
// A store file that is not a database or is damaged is moved aside under a name of its own
// (what can still be read is carried over) and the game starts from what was saved. A folder
// that cannot be written, a store that can only be read, or a folder another running game
// holds (a lock in the folder that the kernel drops when that game ends) gives one warning and
// an in-memory store for the session, starting from what the folder holds.
//
// Ints are read saturated: a stored number outside int reads as the nearest int, with one
// warning, so that a huge counter never wraps round to a negative one.
#include <string>
#include <variant>
#include <vector>

namespace platform {

class PlayerPrefs {
  public:
    // Opens (creating if needed) the store in `folder`; an empty folder means the default
    // location: $XDG_DATA_HOME/pulsehop or ~/.local/share/pulsehop. Returns false when the
    // session runs on an in-memory store instead.
    static bool Open(const std::string& folder = {});
    // A store that lives only in memory (tests, --no-save).
    static void OpenInMemory();
    static void Close();
    static bool IsPersistent();
    static std::string FilePath();
    static std::string DefaultFolder();

    // Keys that hold counts or best scores: a negative stored value reads as 0, with one
    // warning per key.
    static void KeepNonNegative(const std::vector<std::string>& keys);

    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = {});
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Everything stored, sorted by key (a recording keeps the store a run started from).
    struct Entry {
        std::string key;
        std::variant<int, float, std::string> value;
        bool operator==(const Entry&) const = default;
    };
    static std::vector<Entry> Entries();
    // Every change is already written; kept for callers written against the convention.
    static void Save() {}
};

}  // namespace platform
