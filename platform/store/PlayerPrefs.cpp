#include "platform/store/PlayerPrefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <unordered_map>
#include <variant>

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
};

Store& S() {
    static Store s;
    return s;
}

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";

void Finalize() {
    Store& s = S();
    if (s.upsert) sqlite3_finalize(s.upsert);
    if (s.remove) sqlite3_finalize(s.remove);
    if (s.db) sqlite3_close(s.db);
    s.upsert = s.remove = nullptr;
    s.db = nullptr;
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Reads every row it can; returns false when the table could not be read to its end.
bool ReadAll(sqlite3* db, std::unordered_map<std::string, Value>& out) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &st, nullptr) != SQLITE_OK) return false;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const char* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (!k) continue;
        switch (sqlite3_column_int(st, 1)) {
            case kInt: out[k] = static_cast<int>(sqlite3_column_int64(st, 2)); break;
            case kFloat: out[k] = static_cast<float>(sqlite3_column_double(st, 2)); break;
            default: {
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
                out[k] = std::string(t ? t : "");
            }
        }
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

bool Healthy(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK) return false;
    bool ok = sqlite3_step(st) == SQLITE_ROW &&
              std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
    sqlite3_finalize(st);
    return ok;
}

// Opens and prepares a database at `path`; on success the store owns it.
bool OpenDatabase(const std::string& path, int flags, std::string& error) {
    Store& s = S();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, 2000);
    // WAL keeps every committed change through a crash of the process; NORMAL sync trades the
    // last commit on power loss for writes that do not wait for the disk.
    if (path != ":memory:") {
        if (!Exec(db, "PRAGMA journal_mode=WAL") || !Exec(db, "PRAGMA synchronous=NORMAL")) {
            error = sqlite3_errmsg(db);
            sqlite3_close(db);
            return false;
        }
    }
    if (!Exec(db, kSchema)) {
        error = sqlite3_errmsg(db);
        sqlite3_close(db);
        return false;
    }
    s.db = db;
    sqlite3_prepare_v2(db,
                       "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                       "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                       -1, &s.upsert, nullptr);
    sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1", -1, &s.remove, nullptr);
    return true;
}

void UseMemory() {
    Finalize();
    std::string ignored;
    OpenDatabase(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY, ignored);
    S().persistent = false;
}

void EnsureOpen() {
    if (!S().opened) PlayerPrefs::Open();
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
    if (rc != SQLITE_DONE && !s.writeFailedReported) {
        s.writeFailedReported = true;
        Debug::LogWarning(std::string("Could not save \"") + key + "\" (" + sqlite3_errmsg(s.db) +
                          "); changes are kept in memory for this session");
    }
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

}  // namespace

std::string PlayerPrefs::DefaultFolder() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return (fs::path(x) / "pulsehop").string();
    if (const char* h = std::getenv("HOME"); h && *h) return (fs::path(h) / ".local/share/pulsehop").string();
    return "pulsehop-data";
}

bool PlayerPrefs::Open(const std::string& folderArg) {
    Close();
    Store& s = S();
    s.opened = true;
    const std::string folder = folderArg.empty() ? DefaultFolder() : folderArg;
    s.path = (fs::path(folder) / "prefs.db").string();

    std::error_code ec;
    fs::create_directories(folder, ec);
    std::string error;
    const int rw = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;

    bool damaged = false;
    std::unordered_map<std::string, Value> salvaged;
    if (OpenDatabase(s.path, rw, error)) {
        if (sqlite3_db_readonly(s.db, "main") == 1) {
            // The file is there but may not be written: play from what it holds.
            ReadAll(s.db, salvaged);
            Finalize();
            error = "the file is read-only";
        } else if (Healthy(s.db) && ReadAll(s.db, s.values)) {
            s.persistent = true;
            return true;
        }
    }

    // Something is wrong. Tell a damaged file apart from a folder we may not write.
    if (s.db) {
        damaged = true;
        ReadAll(s.db, salvaged);
        Finalize();
    } else if (fs::exists(s.path, ec)) {
        sqlite3* probe = nullptr;
        int rc = sqlite3_open_v2(s.path.c_str(), &probe, SQLITE_OPEN_READONLY, nullptr);
        if (rc == SQLITE_OK) {
            int qc = sqlite3_exec(probe, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
            damaged = qc == SQLITE_NOTADB || qc == SQLITE_CORRUPT;
            if (!damaged) ReadAll(probe, salvaged);  // readable, just not writable
        }
        sqlite3_close(probe);
    }

    if (damaged) {
        std::string aside = s.path + ".damaged-" + Stamp();
        fs::rename(s.path, aside, ec);
        for (const char* suffix : {"-wal", "-shm"}) fs::remove(s.path + suffix, ec);
        Debug::LogError("Saved data at " + s.path + " is damaged; it was moved to " + aside + " and " +
                        (salvaged.empty() ? std::string("the game starts with default settings")
                                          : std::to_string(salvaged.size()) + " readable entries were kept"));
        if (OpenDatabase(s.path, rw, error)) {
            s.persistent = true;
            for (auto& [k, v] : salvaged) {
                Write(k, v);
                s.values[k] = v;
            }
            return true;
        }
    }

    Debug::LogWarning("Cannot write saved data in " + folder + " (" + (error.empty() ? "not writable" : error) +
                      "); progress in this session will not be kept");
    UseMemory();
    for (auto& [k, v] : salvaged) {
        Write(k, v);
        s.values[k] = v;
    }
    return false;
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
    Store& s = S();
    s.values.clear();
    s.persistent = false;
    s.opened = false;
    s.writeFailedReported = false;
}

bool PlayerPrefs::IsPersistent() { return S().persistent; }
std::string PlayerPrefs::FilePath() { return S().path; }

int PlayerPrefs::GetInt(const std::string& key, int def) {
    EnsureOpen();
    auto it = S().values.find(key);
    if (it == S().values.end()) return def;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : def;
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

void PlayerPrefs::SetInt(const std::string& key, int value) { Set(key, value); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { Set(key, value); }
void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Set(key, value); }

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
        sqlite3_step(s.remove);
        sqlite3_reset(s.remove);
    }
    s.values.erase(key);
}

void PlayerPrefs::DeleteAll() {
    EnsureOpen();
    if (S().db) Exec(S().db, "DELETE FROM prefs");
    S().values.clear();
}

}  // namespace platform
