/*
 * Exercises the saved-data store against real files: what survives a reopen, a killed process, a
 * damaged database and a folder that cannot be made. PlayerPrefs is static, so a test ends one
 * session with Close() and begins the next with Open() on the same folder; what it reads then must
 * have come from disk. The fixture gives each test a folder of its own and removes it afterwards.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/store/PlayerPrefs.h"
#include "tests/support/EngineTest.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {
class Store : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process id keeps parallel runs apart and the test name keeps the tests of one run
        // apart. The folder is removed but not created, so Open() has to make it.
        dir = fs::temp_directory_path() / ("pulsehop-store-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override {
        // The store is closed before its folder is deleted, also when an ASSERT has left the test
        // early with the store open.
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
    // Quotes, a semicolon, SQL words and non-ASCII letters must come back as plain text,
    // unchanged.
    PlayerPrefs::SetString("name", "LΞGΞND 'quoted'; DROP TABLE prefs;--");
    // Set and deleted within one session: the reopen below shows that the deletion reached the
    // disk too.
    PlayerPrefs::SetInt("gone", 1);
    PlayerPrefs::DeleteKey("gone");
    PlayerPrefs::Close();

    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    EXPECT_EQ(PlayerPrefs::GetInt("Score"), 76);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetString("Rated"), "Y");
    EXPECT_EQ(PlayerPrefs::GetString("name"), "LΞGΞND 'quoted'; DROP TABLE prefs;--");
    EXPECT_FALSE(PlayerPrefs::HasKey("gone"));
    EXPECT_EQ(PlayerPrefs::GetInt("Rated", -1), -1) << "a key read as another type gives the default";

    PlayerPrefs::DeleteAll();
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    EXPECT_FALSE(PlayerPrefs::HasKey("Score"));
}

// The child reports a number through the pipe only after both writes for it have returned. Every
// number the parent receives is therefore a promise that those values can be read after the kill.
TEST_F(Store, AKilledWriterLosesNothingItHadWritten) {
    int pipeFd[2];
    ASSERT_EQ(pipe(pipeFd), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFd[0]);
        PlayerPrefs::Open(dir.string());
        for (int i = 0;; ++i) {
            PlayerPrefs::SetInt("TotalScores", i);
            PlayerPrefs::SetInt("k" + std::to_string(i), i);
            // _exit leaves at once, without running the test framework's exit handlers in the
            // forked copy.
            if (write(pipeFd[1], &i, sizeof i) != sizeof i) _exit(1);
        }
    }
    // The parent has to drop its own write end, or the draining loop after the kill would never
    // see end of file and would hang.
    close(pipeFd[1]);
    int last = -1, v;
    while (last < 300 && read(pipeFd[0], &v, sizeof v) == sizeof v) last = v;
    kill(child, SIGKILL);  // mid-write, no clean shutdown
    // Waiting makes sure the child is gone, and its hold on the database with it, before the
    // parent opens the same store. Numbers still in the pipe are then drained, since they count as
    // promised too.
    waitpid(child, nullptr, 0);
    while (read(pipeFd[0], &v, sizeof v) == sizeof v) last = v;
    close(pipeFd[0]);

    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    // At least, not equal: the child may have stored the next number and been killed before
    // reporting it.
    EXPECT_GE(PlayerPrefs::GetInt("TotalScores", -1), last);
    // The separate keys reveal a gap anywhere in the sequence, which the single overwritten
    // counter could not.
    for (int i = 0; i <= last; ++i) ASSERT_EQ(PlayerPrefs::GetInt("k" + std::to_string(i), -1), i);
}

TEST_F(Store, ADamagedFileIsMovedAsideAndTheGameStartsFresh) {
    fs::create_directories(dir);
    std::ofstream(dir / "prefs.db") << "this is not a database, just a text file that took its place";
    // Damage is not a failure for the caller: Open() still returns true, logs one error and goes
    // on with an empty store.
    EXPECT_TRUE(PlayerPrefs::Open(dir.string()));
    EXPECT_EQ(CountLogs(LogLevel::Error, "damaged"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("Score", 0), 0);
    PlayerPrefs::SetInt("Score", 5);
    PlayerPrefs::Close();
    int aside = 0;
    for (auto& e : fs::directory_iterator(dir)) aside += e.path().filename().string().find(".damaged-") != std::string::npos;
    EXPECT_EQ(aside, 1) << "the broken file is kept for inspection";
    // Reading 5 back after a reopen shows that the replacement store is a real file and not just
    // memory.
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
