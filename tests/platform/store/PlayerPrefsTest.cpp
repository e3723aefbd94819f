/*
 * Checks the key-value store behind PlayerPrefs against real SQLite files, with a temporary folder
 * for each test. The usual path is to open the folder, write some keys, close, then open again, so
 * that the values checked come from the file and not from memory. Other tests prepare the file
 * first, with raw SQL or plain bytes, or run a forked process beside the test to be killed, to
 * hold the folder or to give up its rights. PlayerPrefs is used through static calls, so the open
 * store is shared by the whole process: it is closed before its file is changed by hand and before
 * a fork.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/store/PlayerPrefs.h"
#include "tests/support/EngineTest.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {
class Store : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process id and the test's name keep apart test programs running at the same time and
        // tests within one program.
        dir = fs::temp_directory_path() /
              ("pulsehop-store-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left. The folder is not
        // created again here: a test that puts a file in it before Open must create it first.
        fs::remove_all(dir);
    }
    void TearDown() override {
        // Close comes before the removal, so that no open database is left in a deleted folder or
        // carried into the next test. It also runs after tests that have already closed the store.
        PlayerPrefs::Close();
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    fs::path dir;
};
}  // namespace

TEST_F(Store, ValuesSurviveAReopenWithTheirTypes) {
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    EXPECT_EQ(PlayerPrefs::GetInt("Score", 0), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("quality", 2), 2) << "defaults for missing keys";
    PlayerPrefs::SetInt("Score", 76);
    PlayerPrefs::SetFloat("volume", 0.25f);
    PlayerPrefs::SetString("Rated", "Y");
    // The quote and the SQL after it would end the statement early if the value were pasted into
    // it, and the Greek letters take two bytes each in UTF-8.
    PlayerPrefs::SetString("name", "LΞGΞND 'quoted'; DROP TABLE prefs;--");
    PlayerPrefs::SetInt("gone", 1);
    PlayerPrefs::DeleteKey("gone");
    PlayerPrefs::Close();

    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    EXPECT_EQ(PlayerPrefs::GetInt("Score"), 76);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetString("Rated"), "Y");
    EXPECT_EQ(PlayerPrefs::GetString("name"), "LΞGΞND 'quoted'; DROP TABLE prefs;--");
    EXPECT_FALSE(PlayerPrefs::HasKey("gone"));
    EXPECT_EQ(PlayerPrefs::GetInt("Rated", -1), -1)
        << "a key read as another type gives the default";

    // The store is opened again after this, to show that the rows have gone from the file and not
    // just from the session.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    EXPECT_FALSE(PlayerPrefs::HasKey("Score"));
}

TEST_F(Store, AKilledWriterLosesNothingItHadWritten) {
    int pipeFd[2];
    ASSERT_EQ(pipe(pipeFd), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With the child's read end closed, the parent's is the only one: if the parent goes away,
        // the write below fails and the endless loop stops.
        close(pipeFd[0]);
        PlayerPrefs::Open(dir.string());
        for (int i = 0;; ++i) {
            PlayerPrefs::SetInt("TotalScores", i);
            PlayerPrefs::SetInt("k" + std::to_string(i), i);
            // The number is sent only after both SetInt calls have returned, so each number the
            // parent receives stands for two values that must survive. A write this small to a
            // pipe is never split, so the parent reads whole ints.
            if (write(pipeFd[1], &i, sizeof i) != sizeof i) _exit(1);
        }
    }
    // The parent's copy of the write end must go, or the second read loop would wait for ever
    // instead of seeing the end of the pipe once the child is dead.
    close(pipeFd[1]);
    int last = -1, v;
    while (last < 300 && read(pipeFd[0], &v, sizeof v) == sizeof v) last = v;
    kill(child, SIGKILL);  // mid-write, no clean shutdown
    // Waits until the child is really gone, so that its hold on the folder has ended before Open.
    // Numbers still in the pipe are then drained, which makes last the final one the child
    // reported.
    waitpid(child, nullptr, 0);
    while (read(pipeFd[0], &v, sizeof v) == sizeof v) last = v;
    close(pipeFd[0]);

    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    // At least, not equal: a child killed between saving 301 and reporting it leaves last at 300
    // and 301 in the file.
    EXPECT_GE(PlayerPrefs::GetInt("TotalScores", -1), last);
    for (int i = 0; i <= last; ++i) ASSERT_EQ(PlayerPrefs::GetInt("k" + std::to_string(i), -1), i);
}

TEST_F(Store, ADamagedFileIsMovedAsideAndTheGameStartsFresh) {
    fs::create_directories(dir);
    // A SQLite file starts with a fixed header, which this text lacks, so SQLite refuses it as a
    // database.
    std::ofstream(dir / "prefs.db")
        << "this is not a database, just a text file that took its place";
    EXPECT_TRUE(PlayerPrefs::Open(dir.string()));
    EXPECT_EQ(CountLogs(LogLevel::Error, "damaged"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("Score", 0), 0);
    PlayerPrefs::SetInt("Score", 5);
    PlayerPrefs::Close();
    int aside = 0;
    // Each comparison adds 0 or 1, so the sum is the number of file names with the marker in them.
    for (auto& e : fs::directory_iterator(dir))
        aside += e.path().filename().string().find(".damaged-") != std::string::npos;
    EXPECT_EQ(aside, 1) << "the broken file is kept for inspection";
    // The second open shows that the fresh store was a file on disk and not a fallback to memory.
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    EXPECT_EQ(PlayerPrefs::GetInt("Score"), 5);
}

TEST_F(Store, AnUnwritableFolderFallsBackToMemoryWithOneWarning) {
    fs::create_directories(dir);
    std::ofstream(dir / "file") << "x";
    // A folder under a regular file can never be created, whoever runs the test.
    EXPECT_FALSE(PlayerPrefs::Open((dir / "file" / "data").string()));
    EXPECT_FALSE(PlayerPrefs::IsPersistent());
    EXPECT_EQ(CountLogs(LogLevel::Warning, "Cannot write saved data"), 1);
    PlayerPrefs::SetInt("Score", 12);
    EXPECT_EQ(PlayerPrefs::GetInt("Score"), 12) << "the session still keeps its values";
}

namespace {
// Writes rows straight into a store file, as another program or a hand edit would.
void WriteRows(const fs::path& db, const std::string& sql) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.string().c_str(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(h);
    sqlite3_close(h);
}

// Reads the full 64-bit value from the file, past the clamping that GetInt does; -12345 means that
// no row was found. The key is pasted into the SQL, so it must not contain a quote.
sqlite3_int64 StoredInt(const fs::path& db, const std::string& key) {
    sqlite3* h = nullptr;
    sqlite3_open_v2(db.string().c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, ("SELECT value FROM prefs WHERE key = '" + key + "'").c_str(), -1, &st,
                       nullptr);
    const sqlite3_int64 v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -12345;
    sqlite3_finalize(st);
    sqlite3_close(h);
    return v;
}

// Runs `body` in a child process (for what cannot be undone: giving up root, holding a lock as
// another process would) and returns its exit code.
template <class F>
int InChild(F body) {
    // The child leaves through _exit, so it does not run the exit handlers or flush the output
    // buffers it inherited from the test program. A failed EXPECT in it would not reach the
    // parent, so the body reports through its return value. Keep that below 100: a child ended by
    // a signal gives 100 plus its number, such as 109 for SIGKILL.
    const pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}
}  // namespace

TEST_F(Store, NumbersOutsideIntReadSaturatedAndCountersNeverGoDown) {
    // Opening and closing once creates the prefs table that the raw INSERT needs.
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    PlayerPrefs::Close();
    WriteRows(dir / "prefs.db",
              "INSERT INTO prefs VALUES('Score', 0, 2147483648), ('TotalPlayTimes', 0, "
              "9223372036854775807),"
              "('low', 0, -9223372036854775808), ('fine', 0, 2147483647), ('big', 1, 1e300)");
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    EXPECT_EQ(PlayerPrefs::GetInt("Score"), INT_MAX);
    EXPECT_EQ(PlayerPrefs::GetInt("TotalPlayTimes"), INT_MAX);
    EXPECT_EQ(PlayerPrefs::GetInt("low"), INT_MIN);
    EXPECT_EQ(PlayerPrefs::GetInt("fine"), INT_MAX);
    EXPECT_EQ(PlayerPrefs::GetFloat("big"), FLT_MAX);
    // Score, TotalPlayTimes, low and big are the four. 2147483648 is one more than INT_MAX, while
    // fine holds INT_MAX exactly and passes without a warning.
    EXPECT_EQ(CountLogs(LogLevel::Warning, "out of range"), 4)
        << "one warning for each value that did not fit";
    // A counter at the top of int stays there when the game adds to it (saturating), and the
    // stored value is never cut down to it.
    PlayerPrefs::SetInt("TotalPlayTimes", INT_MAX);
    PlayerPrefs::Close();
    // Only a raw read can tell here: GetInt would return INT_MAX whether or not the stored value
    // had been cut down.
    EXPECT_EQ(StoredInt(dir / "prefs.db", "TotalPlayTimes"), INT64_MAX);
}

TEST_F(Store, NegativeCountsAndBestScoresReadAsZero) {
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    PlayerPrefs::SetInt("Score", -175);
    PlayerPrefs::SetInt("TotalScores", INT_MIN);
    PlayerPrefs::SetInt("offset", -3);
    // Named after the negative values were set, so the rule has to cover values the store already
    // holds.
    PlayerPrefs::KeepNonNegative({"Score", "TotalScores"});
    EXPECT_EQ(PlayerPrefs::GetInt("Score"), 0);
    // The second read must not warn again: three reads of two negative keys give two warnings.
    EXPECT_EQ(PlayerPrefs::GetInt("Score"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("TotalScores"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("offset"), -3) << "other keys may hold any int";
    EXPECT_EQ(CountLogs(LogLevel::Warning, "cannot be negative"), 2) << "once per key";
}

TEST_F(Store, ASecondGameOnTheFolderRunsInMemoryAndACrashedOneLeavesNoLock) {
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    PlayerPrefs::SetInt("Score", 175);
    // Closed before the fork: the child must be the one to take the folder, and an open SQLite
    // connection must not be carried across a fork.
    PlayerPrefs::Close();

    // The first game: holds the folder until it is killed.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t first = fork();
    if (first == 0) {
        PlayerPrefs::Open(dir.string());
        PlayerPrefs::SetInt("TotalScores", 10);
        char c = PlayerPrefs::IsPersistent() ? 'y' : 'n';
        if (write(ready[1], &c, 1) != 1) _exit(1);
        pause();
        _exit(0);
    }
    char c = 0;
    // Blocks until the child has opened the store and saved its value, so the second Open cannot
    // run too early.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');

    EXPECT_FALSE(PlayerPrefs::Open(dir.string()));
    EXPECT_EQ(CountLogs(LogLevel::Warning, "Another Pulsehop"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("Score"), 175) << "the second game shows the saved progress";
    EXPECT_EQ(PlayerPrefs::GetInt("TotalScores"), 10) << "including what the first one wrote";
    PlayerPrefs::SetInt("TotalScores", 99);
    PlayerPrefs::Close();

    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    ASSERT_TRUE(PlayerPrefs::Open(dir.string())) << "the kernel dropped the dead game's lock";
    EXPECT_EQ(PlayerPrefs::GetInt("TotalScores"), 10) << "the second game's change was not kept";
}

TEST_F(Store, AReadOnlyFolderShowsTheSavedProgress) {
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    PlayerPrefs::SetInt("Score", 175);
    PlayerPrefs::Close();
    // Only the folder loses its write permission. Read and execute stay, so that the file in it
    // can still be found and opened.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    // Each step has its own exit code, so a failure names the step: 10 for giving up root, 11 to
    // 14 for the checks. The group is changed before the user, because the right to change it goes
    // with root.
    const int code = InChild([&] {
        // Root may write anywhere: play as nobody, as a player without the right would.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 10;
        // The fork copied the parent's log lines; without them, the size check below counts only
        // what this Open logs.
        logs.clear();
        if (PlayerPrefs::Open(dir.string())) return 11;
        if (PlayerPrefs::GetInt("Score") != 175) return 12;
        if (CountLogs(LogLevel::Warning, "can only be read") != 1 || logs.size() != 1) return 13;
        PlayerPrefs::SetInt("Score", 200);
        if (PlayerPrefs::GetInt("Score") != 200) return 14;
        return 0;
    });
    // Write permission has to be back before TearDown, which otherwise could not delete the files
    // in the folder.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(code, 0);
}

TEST_F(Store, AStoreWhoseTableCannotBeWrittenSaysSoOnce) {
    // Each case: the file's tables, whether the session keeps its progress there, the reason given.
    const struct {
        const char* sql;
        bool persistent;
        const char* reason;
    } cases[] = {
        {"CREATE TABLE t(key, type, value); INSERT INTO t VALUES('Score', 0, 42);"
         "CREATE VIEW prefs AS SELECT * FROM t",
         false, "view"},
        // Saves go through but removals fail: deleting progress must not look done when it is not.
        {"CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
         "INSERT INTO prefs VALUES('Score', 0, 42);"
         "CREATE TRIGGER keep BEFORE DELETE ON prefs BEGIN SELECT RAISE(ABORT, 'rows are kept'); "
         "END",
         true, "rows are kept"},
    };
    for (const auto& c : cases) {
        // The store of the case before is still open here and must let go of its file before the
        // folder is removed.
        PlayerPrefs::Close();
        fs::remove_all(dir);
        logs.clear();
        fs::create_directories(dir);
        WriteRows(dir / "prefs.db", c.sql);
        EXPECT_EQ(PlayerPrefs::Open(dir.string()), c.persistent) << c.reason;
        EXPECT_EQ(PlayerPrefs::GetInt("Score"), 42) << c.reason;
        PlayerPrefs::SetInt("Score", 43);
        // Gives DeleteKey a row to remove: the trigger fires for each deleted row, so deleting a
        // missing key would not fail.
        PlayerPrefs::SetInt("TotalScores", 1);
        PlayerPrefs::DeleteKey("TotalScores");
        PlayerPrefs::DeleteAll();
        // Several calls fail in a case, yet one warning is allowed in all; the next line checks
        // that this one carries the reason.
        EXPECT_EQ(CountLogs(LogLevel::Warning), 1) << c.reason;
        EXPECT_EQ(CountLogs(LogLevel::Warning, c.reason), 1) << "the reason is given";
    }
}

TEST_F(Store, DamagedCopiesNeverOverwriteEachOther) {
    fs::create_directories(dir);
    for (int i = 0; i < 3; ++i) {
        // Each round writes a different text over the store the last round left. A copy that
        // replaced another would leave fewer than three texts in the set.
        std::ofstream(dir / "prefs.db") << "damaged start " << i;
        ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
        PlayerPrefs::Close();
    }
    std::set<std::string> copies;
    for (auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().find(".damaged-") == std::string::npos) continue;
        std::ifstream in(e.path());
        std::string text;
        std::getline(in, text);
        copies.insert(text);
    }
    EXPECT_EQ(copies,
              (std::set<std::string>{"damaged start 0", "damaged start 1", "damaged start 2"}));
}

TEST_F(Store, AnIndexThatDisagreesWithItsTableIsFoundDamaged) {
    // A key changed in the table's page but not in its index's: the quick check passes such a
    // file, and a write to the key then lands on the other row and is lost (found by fuzzing).
    fs::create_directories(dir);
    // A TEXT primary key makes SQLite keep a separate index, so each key is stored twice in the
    // file.
    WriteRows(dir / "prefs.db",
              "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
              "INSERT INTO prefs VALUES('Score', 0, 175), ('TotalPlayTimes', 0, 40)");
    std::string bytes;
    {
        std::ifstream in(dir / "prefs.db", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t at = bytes.find("TotalPlayTimes");
    ASSERT_NE(at, std::string::npos);
    ASSERT_NE(bytes.find("TotalPlayTimes", at + 1), std::string::npos)
        << "once in the table, once in the index";
    // The new key is also 14 bytes long, so every size and offset in the page still holds and only
    // the two copies of the key differ.
    bytes.replace(at, 14, "TotalPlayTesim");
    std::ofstream(dir / "prefs.db", std::ios::binary | std::ios::trunc) << bytes;

    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    EXPECT_EQ(CountLogs(LogLevel::Error, "damaged"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("Score"), 175) << "what could be read is kept";
    PlayerPrefs::SetInt("TotalPlayTimes", 41);
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    // Reading 41 after a reopen shows that the write reached a row that a lookup by key finds
    // again.
    EXPECT_EQ(PlayerPrefs::GetInt("TotalPlayTimes"), 41);
}
