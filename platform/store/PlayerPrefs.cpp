#include "platform/store/PlayerPrefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/core/Debug.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

enum Type { kInt = 0, kFloat = 1, kString = 2 };
using Value = std::variant<int, float, std::string>;

struct Store {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    bool persistent = false;
    std::string path;
    // Read cache; every write goes to the database first.
    std::unordered_map<std::string, Value> values;
    bool opened = false;
    bool writeFailedReported = false;
    // The data folder's lock, held while this process writes there (-1: none).
    int lockFd = -1;
    // What the last read found out of range, logged once the store is open.
    std::vector<std::string> readNotes;
    std::set<std::string> nonNegative;
    std::set<std::string> negativeReported;
};

Store& S() {
    static Store s;
    return s;
}

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";
constexpr const char* kLockName = "pulsehop.lock";

void Finalize() {
    Store& s = S();
    if (s.upsert) sqlite3_finalize(s.upsert);
    if (s.remove) sqlite3_finalize(s.remove);
    if (s.db) sqlite3_close(s.db);
    s.upsert = s.remove = nullptr;
    s.db = nullptr;
}

void ReleaseLock() {
    Store& s = S();
    if (s.lockFd >= 0) close(s.lockFd);  // closing drops the lock
    s.lockFd = -1;
}

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Values are kept as 64-bit numbers by SQLite but read as int: one edited by hand or written
// by another program may not fit, and must not wrap round (a huge counter reading as
// negative, then written back smaller). It reads as the nearest int instead.
int SaturatedInt(sqlite3_stmt* st, int col, const char* key) {
    sqlite3_int64 v = sqlite3_column_int64(st, col);
    if (v >= INT_MIN && v <= INT_MAX) return static_cast<int>(v);
    const int near = v < 0 ? INT_MIN : INT_MAX;
    S().readNotes.push_back("Saved value \"" + std::string(key) + "\" (" + std::to_string(v) +
                            ") is out of range; it reads as " + std::to_string(near));
    return near;
}

float SaturatedFloat(sqlite3_stmt* st, int col, const char* key) {
    const double v = sqlite3_column_double(st, col);
    if (v >= -FLT_MAX && v <= FLT_MAX) return static_cast<float>(v);
    const float near = v < 0 ? -FLT_MAX : FLT_MAX;
    S().readNotes.push_back("Saved value \"" + std::string(key) +
                            "\" is out of range; it reads as the largest number");
    return near;
}

// Reads every row it can; returns false when the table could not be read to its end.
bool ReadAll(sqlite3* db, std::unordered_map<std::string, Value>& out) {
    S().readNotes.clear();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &st, nullptr) != SQLITE_OK)
        return false;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const char* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (!k) continue;
        switch (sqlite3_column_int(st, 1)) {
            case kInt:
                out[k] = SaturatedInt(st, 2, k);
                break;
            case kFloat:
                out[k] = SaturatedFloat(st, 2, k);
                break;
            default: {
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
                out[k] = std::string(t ? t : "");
            }
        }
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

// The full check, not the quick one: a damaged index that still names a key of the table's
// (found by fuzzing) passes the quick check, and then a write meant for one key lands on
// another's row. The store is a few pages, so the full check costs well under a millisecond.
bool Healthy(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &st, nullptr) != SQLITE_OK)
        return false;
    bool ok = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0) &&
              std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
    sqlite3_finalize(st);
    return ok;
}

// Opens and prepares a database at `path`; on success the store owns it. A database that
// opens but whose table cannot be written (a "prefs" that is a view, say) is refused too,
// with the reason, rather than dropping every write unseen.
bool OpenDatabase(const std::string& path, int flags, std::string& error) {
    Store& s = S();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    auto fail = [&] {
        error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        if (s.db == db) {
            Finalize();
        } else {
            sqlite3_close(db);
        }
        return false;
    };
    if (rc != SQLITE_OK) return fail();
    sqlite3_busy_timeout(db, 2000);
    // WAL keeps every committed change through a crash of the process; NORMAL sync trades the
    // last commit on power loss for writes that do not wait for the disk.
#ifdef __EMSCRIPTEN__
    // In the browser the files live in memory and are copied whole to the browser's storage
    // after each change: with a rollback journal only the small database file has changed by
    // then, where a write-ahead log would be copied again, growing, after every write.
    const char* journal = "PRAGMA journal_mode=DELETE";
#else
    const char* journal = "PRAGMA journal_mode=WAL";
#endif
    if (path != ":memory:") {
        if (!Exec(db, journal) || !Exec(db, "PRAGMA synchronous=NORMAL")) return fail();
    }
    if (!Exec(db, kSchema)) return fail();
    s.db = db;
    if (sqlite3_prepare_v2(
            db,
            "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
            "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
            -1, &s.upsert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1", -1, &s.remove, nullptr) !=
            SQLITE_OK)
        return fail();
    return true;
}

void UseMemory() {
    Finalize();
    std::string ignored;
    OpenDatabase(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY,
                 ignored);
    S().persistent = false;
}

void EnsureOpen() {
    if (!S().opened) PlayerPrefs::Open();
}

void ReportWriteFailure(const std::string& what) {
    Store& s = S();
    if (s.writeFailedReported) return;
    s.writeFailedReported = true;
    Debug::LogWarning("Could not save " + what + " (" + sqlite3_errmsg(s.db) +
                      "); changes are kept in memory for this session");
}

void Write(const std::string& key, const Value& v) {
    Store& s = S();
    if (!s.upsert) return;
    sqlite3_reset(s.upsert);
    sqlite3_bind_text(s.upsert, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (auto* i = std::get_if<int>(&v)) {
        sqlite3_bind_int(s.upsert, 2, kInt);
        sqlite3_bind_int64(s.upsert, 3, *i);
    } else if (auto* f = std::get_if<float>(&v)) {
        sqlite3_bind_int(s.upsert, 2, kFloat);
        sqlite3_bind_double(s.upsert, 3, *f);
    } else {
        const std::string& str = std::get<std::string>(v);
        sqlite3_bind_int(s.upsert, 2, kString);
        sqlite3_bind_text(s.upsert, 3, str.c_str(), static_cast<int>(str.size()), SQLITE_TRANSIENT);
    }
    int rc = sqlite3_step(s.upsert);
    sqlite3_reset(s.upsert);
    if (rc != SQLITE_DONE) ReportWriteFailure("\"" + key + "\"");
}

void Set(const std::string& key, Value v) {
    EnsureOpen();
    auto& values = S().values;
    auto it = values.find(key);
    if (it != values.end() && it->second == v) return;  // already stored as it is
    Write(key, v);
    values[key] = std::move(v);
}

std::string Stamp() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

// Moves `from` to `to` only if nothing is at `to` yet; false (errno EEXIST) when something is.
bool MoveNoReplace(const std::string& from, const std::string& to) {
#ifndef __EMSCRIPTEN__  // the browser's C library has no renameat2
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // A file system without the flag: a hard link never replaces either.
    if (link(from.c_str(), to.c_str()) != 0) return false;
    unlink(from.c_str());
    return true;
}

// Moves a damaged store aside under a name no earlier copy has, with its journal beside it,
// so that no copy ever overwrites another however often the game meets damage. Returns the
// copy's path, or "" when the file could not be moved.
std::string MoveAside(const std::string& path) {
    const std::string base = path + ".damaged-" + Stamp();
    for (int n = 1; n < 10000; ++n) {
        const std::string to = n == 1 ? base : base + "-" + std::to_string(n);
        if (MoveNoReplace(path, to)) {
            if (!MoveNoReplace(path + "-wal", to + "-wal")) unlink((path + "-wal").c_str());
            unlink((path + "-shm").c_str());
            return to;
        }
        if (errno != EEXIST) return {};
    }
    return {};
}

// SQLite's file: address of a path, for the read-only ways of opening it.
std::string Uri(const std::string& path, const char* query) {
    std::string out = "file:";
    for (char c : path) {
        if (c == '?' || c == '#' || c == '%') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            out += hex;
        } else {
            out += c;
        }
    }
    return out + "?" + query;
}

enum class ReadOnly { Read, Damaged, Unreadable };

// Reads a store that may not be written. Read-only first, which sees the journal of a game
// that is running or was killed; a WAL store in a folder that may not be written cannot be
// opened that way (SQLite would have to create its -shm file), so then as an immutable file,
// which reads the database file alone: all that was checkpointed into it.
ReadOnly ReadWithoutWriting(const std::string& path, std::unordered_map<std::string, Value>& out) {
    bool damaged = false;
    for (const char* query : {"mode=ro", "immutable=1"}) {
        sqlite3* db = nullptr;
        std::unordered_map<std::string, Value> values;
        bool read = false;
        if (sqlite3_open_v2(Uri(path, query).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                            nullptr) == SQLITE_OK) {
            const int qc =
                sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
            damaged = damaged || qc == SQLITE_NOTADB || qc == SQLITE_CORRUPT;
            read = qc == SQLITE_OK && ReadAll(db, values);
        }
        sqlite3_close(db);
        if (read) {
            out = std::move(values);
            return ReadOnly::Read;
        }
    }
    return damaged ? ReadOnly::Damaged : ReadOnly::Unreadable;
}

// The lock that keeps a second game from writing to the same folder: each one reads, adds to
// and writes back the same counters, so two at once lose points. flock() belongs to the open
// file, so the kernel drops it when the game exits or is killed; it never stays stuck.
enum class Lock { Taken, Held, Unavailable };

Lock TakeLock(const std::string& folder) {
    const std::string path = (fs::path(folder) / kLockName).string();
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Lock::Unavailable;  // a folder we cannot write: nobody can write there
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        return held ? Lock::Held : Lock::Unavailable;
    }
    S().lockFd = fd;
    return Lock::Taken;
}

// The session plays from `values` in memory, none of it kept.
bool RunInMemory(std::unordered_map<std::string, Value>& values) {
    Store& s = S();
    UseMemory();
    for (auto& [k, v] : values) {
        Write(k, v);
        s.values[k] = v;
    }
    return false;
}

void LogReadNotes() {
    for (const std::string& note : S().readNotes) Debug::LogWarning(note);
    S().readNotes.clear();
}

bool OpenIn(const std::string& folder) {
    Store& s = S();
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::string error;
    const int rw = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    std::unordered_map<std::string, Value> salvaged;

    if (TakeLock(folder) == Lock::Held) {
        if (fs::exists(s.path, ec)) ReadWithoutWriting(s.path, salvaged);
        Debug::LogWarning("Another Pulsehop is playing from the saved data in " + folder +
                          "; this one shows that progress but keeps none of its own");
        return RunInMemory(salvaged);
    }

    bool damaged = false;
    if (OpenDatabase(s.path, rw, error)) {
        if (sqlite3_db_readonly(s.db, "main") == 1) {
            // The file is there but may not be written: play from what it holds.
            ReadAll(s.db, salvaged);
            Finalize();
            Debug::LogWarning(
                "Saved data in " + folder +
                " can only be read (the file is read-only): your progress shows, but this "
                "session's will not be kept");
            return RunInMemory(salvaged);
        }
        if (Healthy(s.db) && ReadAll(s.db, s.values)) {
            s.persistent = true;
            return true;
        }
        damaged = true;
        s.values.clear();
        ReadAll(s.db, salvaged);
        Finalize();
    } else if (fs::exists(s.path, ec)) {
        // Tell a damaged file apart from one we may only read.
        switch (ReadWithoutWriting(s.path, salvaged)) {
            case ReadOnly::Damaged:
                damaged = true;
                break;
            case ReadOnly::Read:
                Debug::LogWarning("Saved data in " + folder + " can only be read (" + error +
                                  "): your progress shows, but this session's will not be kept");
                return RunInMemory(salvaged);
            case ReadOnly::Unreadable:
                break;
        }
    }

    if (damaged) {
        const std::string aside = MoveAside(s.path);
        const std::string kept =
            salvaged.empty() ? std::string("the game starts with default settings")
                             : std::to_string(salvaged.size()) + " readable entries were kept";
        if (aside.empty()) {
            Debug::LogError("Saved data at " + s.path +
                            " is damaged and could not be moved aside; " + kept +
                            " for this session only");
            return RunInMemory(salvaged);
        }
        Debug::LogError("Saved data at " + s.path + " is damaged; it was moved to " + aside +
                        " and " + kept);
        if (OpenDatabase(s.path, rw, error)) {
            s.persistent = true;
            for (auto& [k, v] : salvaged) {
                Write(k, v);
                s.values[k] = v;
            }
            return true;
        }
    }

    Debug::LogWarning("Cannot write saved data in " + folder + " (" +
                      (error.empty() ? "not writable" : error) +
                      "); progress in this session will not be kept");
    return RunInMemory(salvaged);
}

}  // namespace

std::string PlayerPrefs::DefaultFolder() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        return (fs::path(x) / "pulsehop").string();
    if (const char* h = std::getenv("HOME"); h && *h)
        return (fs::path(h) / ".local/share/pulsehop").string();
    return "pulsehop-data";
}

bool PlayerPrefs::Open(const std::string& folderArg) {
    Close();
    Store& s = S();
    s.opened = true;
    const std::string folder = folderArg.empty() ? DefaultFolder() : folderArg;
    s.path = (fs::path(folder) / "prefs.db").string();
    const bool persistent = OpenIn(folder);
    if (!persistent) ReleaseLock();  // a session in memory leaves the folder to others
    LogReadNotes();
    return persistent;
}

std::vector<PlayerPrefs::Entry> PlayerPrefs::Entries() {
    EnsureOpen();
    std::vector<Entry> out;
    out.reserve(S().values.size());
    for (const auto& [key, value] : S().values) out.push_back({key, value});
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return out;
}

void PlayerPrefs::OpenInMemory() {
    Close();
    S().opened = true;
    S().path = ":memory:";
    UseMemory();
}

void PlayerPrefs::Close() {
    Finalize();
    ReleaseLock();
    Store& s = S();
    s.values.clear();
    s.persistent = false;
    s.opened = false;
    s.writeFailedReported = false;
    s.negativeReported.clear();
}

bool PlayerPrefs::IsPersistent() {
    return S().persistent;
}
std::string PlayerPrefs::FilePath() {
    return S().path;
}

void PlayerPrefs::KeepNonNegative(const std::vector<std::string>& keys) {
    S().nonNegative.insert(keys.begin(), keys.end());
}

int PlayerPrefs::GetInt(const std::string& key, int def) {
    EnsureOpen();
    Store& s = S();
    auto it = s.values.find(key);
    if (it == s.values.end()) return def;
    const int* v = std::get_if<int>(&it->second);
    if (!v) return def;
    if (*v < 0 && s.nonNegative.count(key)) {
        if (s.negativeReported.insert(key).second)
            Debug::LogWarning("Saved value \"" + key + "\" (" + std::to_string(*v) +
                              ") cannot be negative; it reads as 0");
        return 0;
    }
    return *v;
}

float PlayerPrefs::GetFloat(const std::string& key, float def) {
    EnsureOpen();
    auto it = S().values.find(key);
    if (it == S().values.end()) return def;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : def;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& def) {
    EnsureOpen();
    auto it = S().values.find(key);
    if (it == S().values.end()) return def;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : def;
}

void PlayerPrefs::SetInt(const std::string& key, int value) {
    Set(key, value);
}
void PlayerPrefs::SetFloat(const std::string& key, float value) {
    Set(key, value);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    Set(key, value);
}

bool PlayerPrefs::HasKey(const std::string& key) {
    EnsureOpen();
    return S().values.count(key) != 0;
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    EnsureOpen();
    Store& s = S();
    if (s.remove) {
        sqlite3_reset(s.remove);
        sqlite3_bind_text(s.remove, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(s.remove);
        sqlite3_reset(s.remove);
        if (rc != SQLITE_DONE) ReportWriteFailure("the removal of \"" + key + "\"");
    }
    s.values.erase(key);
}

void PlayerPrefs::DeleteAll() {
    EnsureOpen();
    if (S().db && !Exec(S().db, "DELETE FROM prefs"))
        ReportWriteFailure("the deletion of all saved data");
    S().values.clear();
}

}  // namespace platform
