/*
 * Checks a player's own songs from the folder to the finished run, on songs that sox makes for the
 * purpose. The MyMusic tests call CustomSongs directly: a scan fills the list, an entry from it is
 * measured, and the measure is kept under the hash of the song's content. The MyMusicRuns tests
 * start the game itself and judge it by its exit code, its statistics file and the sound it
 * writes. The songs are shared by a whole suite, while a test has its own data folder, so kept
 * measures and scores do not leak from one test to the next.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "game/custom/CustomSongs.h"
#include "platform/core/Application.h"
#include "platform/media/SongAnalyser.h"
#include "tests/app/GameProcess.h"
#include "tests/support/EngineTest.h"

namespace {

namespace fs = std::filesystem;
using game::CustomSongs;
using game_process::Result;
using game_process::RunGame;
using json = nlohmann::json;

// The path is worked out once and stays the same for the whole process. This only names the
// folder; SetUpTestSuite creates it.
fs::path Scratch() {
    static const fs::path dir =
        fs::temp_directory_path() / ("pulsehop-music-" + std::to_string(getpid()));
    return dir;
}

// A failed assertion leaves this function but not its caller, which carries on with whatever files
// are there. The test is marked as failed all the same, with the command in the message.
void Sh(const std::string& cmd) {
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// A song: a kick on every beat over a held tone, `seconds` long, at `gainDb` from sox's mix.
void MakeSong(const fs::path& out, double bpm, double gainDb, double tone, double seconds,
              const std::string& tags = "") {
    // At 120 BPM a period is 0.5 s, and 12 s hold 24 beats. A part of a beat left over at the end
    // is cut off.
    const double period = 60.0 / bpm;
    const int beats = static_cast<int>(seconds / period);
    const fs::path kick = out.string() + ".kick.wav", bed = out.string() + ".bed.wav";
    // One kick is a 0.09 s glide from 90 down to 45 Hz, padded with silence to a full period.
    // `repeat` counts the extra rounds, hence the minus one: 23 repeats make 24 kicks.
    Sh(std::string(SOX) + " -q -n -r 44100 -c 2 " + kick.string() +
       " synth 0.09 sine 90:45 fade q 0.002 0.09 0.08 pad 0 " + std::to_string(period - 0.09) +
       " repeat " + std::to_string(beats - 1));
    // The tone lasts for whole beats, not for `seconds`, so that it ends together with the kicks.
    Sh(std::string(SOX) + " -q -n -r 44100 -c 2 " + bed.string() + " synth " +
       std::to_string(beats * period) + " sine " + std::to_string(tone) + " gain -6");
    // The tags are options of the output file and must stand before its name, while the gain is an
    // effect and must come after it.
    Sh(std::string(SOX) + " -q -m " + kick.string() + " " + bed.string() + " " + tags + " " +
       out.string() + " gain " + std::to_string(gainDb));
    // Both parts lie beside the song in the folder that is scanned, and would be listed as songs
    // if they stayed.
    fs::remove(kick);
    fs::remove(bed);
}

// A missing or malformed file makes the parser throw, which gtest reports as a failure of the
// running test.
json Stats(const fs::path& p) {
    std::ifstream in(p);
    return json::parse(in);
}

// Three songs of different loudness and tempo, in three formats, one of them tagged; a file
// that is not audio and one that cannot be read.
class MyMusic : public testing_support::EngineTest {
  protected:
    // Runs once for a suite rather than for a test, as making the songs is slow. MyMusicRuns
    // inherits it and is a suite of its own, so it builds the folder again after MyMusic has
    // removed it.
    static void SetUpTestSuite() {
        fs::remove_all(Scratch());
        fs::create_directories(Scratch() / "music");
        // About -12, -17 and -15 LUFS.
        MakeSong(Scratch() / "music" / "fast.wav", 140, 0, 220, 12);
        // The command goes through the shell, so the quotes are needed to keep a title with a
        // space in one piece.
        MakeSong(Scratch() / "music" / "slow.flac", 90, -5, 330, 12,
                 "--comment TITLE=\"Night Bus\" --add-comment ARTIST=\"The Late Shift\"");
        MakeSong(Scratch() / "music" / "mid.ogg", 120, -3, 1500, 12);
        std::ofstream(Scratch() / "music" / "broken.mp3") << "this is not a song";
        // A song on a drive that is not there: as root a file without read permission still
        // reads, so the unreadable one is a link to nothing.
        fs::create_symlink(Scratch() / "elsewhere" / "gone.ogg", Scratch() / "music" / "away.ogg");
    }
    static void TearDownTestSuite() { fs::remove_all(Scratch()); }
    void SetUp() override {
        EngineTest::SetUp();
        CustomSongs::Reset();
        CustomSongs::repeatable = false;
        CustomSongs::folders = {(Scratch() / "music").string()};
        // Named after the running test and emptied first, so a test begins without kept measures
        // or scores.
        data_ = Scratch() /
                ("data-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(data_);
        fs::create_directories(data_);
        platform::Application::persistentDataPath = data_.string();
    }
    void TearDown() override {
        CustomSongs::Reset();
        platform::Application::persistentDataPath.clear();
        EngineTest::TearDown();
    }
    static std::vector<game::CustomSongEntry> List() {
        CustomSongs::BeginScan();
        while (!CustomSongs::ScanReady()) usleep(1000);
        // A copy, so a test can hold an earlier list while a later scan replaces the entries.
        return CustomSongs::entries;
    }
    static const game::CustomSongEntry& Find(const std::vector<game::CustomSongEntry>& list,
                                             const std::string& file) {
        // The result refers into `list`, which must live as long as it is used. With a temporary
        // list the entry has to be copied in the same statement, as the test of damaged measures
        // does.
        for (const auto& e : list)
            if (e.fileName == file) return e;
        // Static, so that the reference stays valid after a miss. The test then goes on with an
        // empty entry, already marked as failed.
        static game::CustomSongEntry none;
        ADD_FAILURE() << file << " is not listed";
        return none;
    }
    // Starts the measuring and waits for its end. A kept measure is fetched by the same route, so
    // callers look at `measuredThisSession` to tell the two apart. On failure the result is empty,
    // and a caller must check it before use.
    static std::optional<game::CustomSongLook> Measure(const game::CustomSongEntry& e) {
        EXPECT_TRUE(CustomSongs::BeginMeasure(e));
        std::optional<game::CustomSongLook> look;
        std::string error;
        while (!CustomSongs::MeasureReady(look, error)) usleep(1000);
        EXPECT_TRUE(look) << error;
        return look;
    }
    fs::path data_;
};

TEST_F(MyMusic, TheFolderIsListedWithTagsOrNamesAndUnplayableFilesSayWhy) {
    const auto list = List();
    // The three songs, the file that is not audio and the dangling link: unplayable files are
    // listed too.
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].fileName, "away.ogg") << "in name order";
    const auto& slow = Find(list, "slow.flac");
    EXPECT_EQ(slow.Name(), "Night Bus");
    EXPECT_EQ(slow.artist, "The Late Shift");
    EXPECT_EQ(Find(list, "fast.wav").Name(), "fast.wav") << "no tags: the file's name";
    for (const char* f : {"fast.wav", "slow.flac", "mid.ogg"}) {
        EXPECT_TRUE(Find(list, f).playable) << f;
        EXPECT_EQ(Find(list, f).hash.size(), 16u) << f;
    }
    const auto& broken = Find(list, "broken.mp3");
    EXPECT_FALSE(broken.playable);
    EXPECT_FALSE(broken.problem.empty());
    const auto& away = Find(list, "away.ogg");
    EXPECT_FALSE(away.playable);
    // The system's own wording for a missing file has to reach the player.
    EXPECT_NE(away.problem.find("No such file"), std::string::npos) << away.problem;
    EXPECT_FALSE(CustomSongs::BeginMeasure(broken)) << "nothing to measure";
}

TEST_F(MyMusic, TempoIsFoundAndTheGainBringsEachSongToTheGamesLevel) {
    const auto list = List();
    for (auto [file, bpm] :
         {std::pair{"fast.wav", 140.0}, {"slow.flac", 90.0}, {"mid.ogg", 120.0}}) {
        const auto look = Measure(Find(list, file));
        ASSERT_TRUE(look) << file;
        // Two percent is 2.8 BPM at 140, so a tempo found at half or double the true one does not
        // pass.
        EXPECT_NEAR(look->tempo, bpm, bpm * 0.02) << file;
        EXPECT_GT(look->beats.size(), 12u) << file;
        // The gain is a factor on the samples, and 20 log10 turns it into decibels: a song 6 dB
        // under the level needs a gain of about 2.
        EXPECT_NEAR(look->loudness + 20.0 * std::log10(look->gain), CustomSongs::kGameSongLoudness,
                    0.1)
            << file;
        EXPECT_GE(look->theme, 1);
        EXPECT_LE(look->theme, 9);
    }
}

TEST_F(MyMusic, ASongIsMeasuredOnceAndAgainWhenItChanges) {
    const fs::path copy = Scratch() / "changing.wav";
    fs::copy_file(Scratch() / "music" / "fast.wav", copy, fs::copy_options::overwrite_existing);
    // Without folders the one extra file is the whole list, which is why `at(0)` is enough from
    // here on.
    CustomSongs::folders.clear();
    CustomSongs::extraFiles = {copy.string()};
    const auto first = List().at(0);
    ASSERT_TRUE(Measure(first));
    EXPECT_EQ(CustomSongs::measuredThisSession, 1);
    // A new session: the kept measure is taken, under its own name or another.
    CustomSongs::measuredThisSession = 0;
    const fs::path renamed = Scratch() / "renamed.wav";
    fs::rename(copy, renamed);
    CustomSongs::extraFiles = {renamed.string()};
    const auto again = List().at(0);
    EXPECT_EQ(again.hash, first.hash);
    ASSERT_TRUE(Measure(again));
    // Renaming leaves the content and so the hash alone, and the kept measure is found by the
    // hash.
    EXPECT_EQ(CustomSongs::measuredThisSession, 0);
    // Another song under the same name is measured afresh.
    fs::copy_file(Scratch() / "music" / "slow.flac", renamed, fs::copy_options::overwrite_existing);
    const auto changed = List().at(0);
    EXPECT_NE(changed.hash, first.hash);
    const auto look = Measure(changed);
    EXPECT_EQ(CustomSongs::measuredThisSession, 1);
    ASSERT_TRUE(look);
    // The 1.8 is two percent of 90. The tempo of the former song, 140, would show that its old
    // measure had been taken by name.
    EXPECT_NEAR(look->tempo, 90.0, 1.8);
    fs::remove(renamed);
}

TEST_F(MyMusic, AKeptMeasureThatIsDamagedIsMeasuredAgain) {
    const auto entry = Find(List(), "mid.ogg");
    ASSERT_TRUE(Measure(entry));
    // The test writes to this file directly, so it relies on the name being the hash with this
    // ending.
    const fs::path kept = fs::path(CustomSongs::CacheFolder()) / (entry.hash + ".measure");
    ASSERT_TRUE(fs::exists(kept));
    std::string older = game::CustomSongLook{}.Serialise();
    // Only the version at the end of the first line changes, so the rest is a well-formed measure
    // and the version alone must get it refused.
    older.replace(older.find(" 2\n"), 3, " 1\n");  // a measure of an older kind: measured again
    // In turn an empty file, a loudness that is not a number, a count of beats with no beats
    // behind it, and the older version.
    for (const std::string& text :
         {std::string(), std::string("pulsehop-song-measure 2\nloudness nan\n"),
          std::string("pulsehop-song-measure 2\nbeats 99999999\n"), older}) {
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before Kept() reads it.
        std::ofstream(kept) << text;
        EXPECT_FALSE(CustomSongs::Kept(entry.hash)) << text;
    }
    // The first measuring has already counted as one, so the counter must go back to zero to show
    // that the damaged file causes another.
    CustomSongs::measuredThisSession = 0;
    ASSERT_TRUE(Measure(entry));
    EXPECT_EQ(CustomSongs::measuredThisSession, 1);
    EXPECT_TRUE(CustomSongs::Kept(entry.hash));
}

#ifdef PULSEHOP_ASSET_DIR
// The level custom songs are brought to is where the game's own songs are, by the same measure
// (three of the nine: each takes a second; all nine measured -14.04 to -14.47 when this was set).
TEST_F(MyMusic, TheGamesOwnSongsSitAtTheLevelCustomSongsAreBroughtTo) {
    // The constant in the code and the value given by the build must agree exactly, or the two
    // would drift apart unnoticed.
    EXPECT_DOUBLE_EQ(CustomSongs::kGameSongLoudness, PULSEHOP_SONG_LUFS);
    for (const char* id : {"first_light", "apocalypse", "level_four"}) {
        platform::media::SongMeasure m;
        std::string error;
        const fs::path f = fs::path(PULSEHOP_ASSET_DIR) / "songs" / (std::string(id) + ".ogg");
        ASSERT_TRUE(platform::media::AnalyseSong(f.string(), m, error)) << f << ": " << error;
        EXPECT_NEAR(m.loudness, CustomSongs::kGameSongLoudness, 1.0) << f;
    }
}
#endif

// Through the executable: a run on a song of one's own, as a player makes it.
class MyMusicRuns : public MyMusic {
  protected:
    // Sound effects and voices off, so the music alone is measured.
    static void Quiet(const fs::path& data) {
        // Has to run before the game starts on this folder, as the settings are written straight
        // into its preferences database. Existing keys are replaced, so calling it twice does no
        // harm.
        fs::create_directories(data);
        Sh("sqlite3 " + (data / "prefs.db").string() +
           " \"CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT "
           "NULL, value);"
           " INSERT OR REPLACE INTO prefs "
           "VALUES('MuteSFX',0,1),('MuteVoiceSFX',0,1),('BadgeShowed',0,1);\"");
    }
};

TEST_F(MyMusicRuns, TwoSongsOfDifferentLoudnessPlayAtTheSameLevel) {
    double level[2];
    int i = 0;
    for (const char* file : {"fast.wav", "slow.flac"}) {
        // Separate data folders, so the second run starts from the same state as the first and
        // differs in the song alone.
        const fs::path data = data_ / file, out = data_ / (std::string(file) + ".out.wav");
        Quiet(data);
        // The same bot run on each: the same stomps filter both alike.
        Result r = RunGame("--headless --no-render --autoplay --seed 5 --frames 400 --data-dir " +
                           data.string() + " --song " + (Scratch() / "music" / file).string() +
                           " --audio-out " + out.string());
        ASSERT_EQ(r.code, 0) << r.output;
        platform::media::SongMeasure m;
        std::string error;
        ASSERT_TRUE(platform::media::AnalyseSong(out.string(), m, error)) << error;
        level[i++] = m.loudness;
    }
    // The songs themselves are 5 dB apart.
    EXPECT_NEAR(level[0], level[1], 1.5);
}

TEST_F(MyMusicRuns, TheBeatColourFollowsTheSongsBeatsWhereTheSpectrumFindsNone) {
    // Clicks at 3 kHz over a tone: nothing in the spectrum's lowest bin ever rises, but the
    // song has a beat; a plain tone has none at all.
    const fs::path hat = data_ / "hat.wav", tone = data_ / "tone.wav";
    // A click of 0.03 s and a pause of 0.47 s make half a second, so 120 BPM; with 23 repeats that
    // is 24 clicks in 12 s, as long as the tone.
    Sh(std::string(SOX) + " -q -n -r 44100 -c 2 " + (data_ / "k.wav").string() +
       " synth 0.03 sine 3000 fade q 0.001 0.03 0.02 pad 0 0.47 repeat 23");
    Sh(std::string(SOX) + " -q -n -r 44100 -c 2 " + tone.string() + " synth 12 sine 1500 gain -12");
    Sh(std::string(SOX) + " -q -m " + (data_ / "k.wav").string() + " " + tone.string() + " " +
       hat.string());
    int beats[2];
    int i = 0;
    for (const fs::path& song : {hat, tone}) {
        // Both runs write the same statistics file, so the count is taken from it before the next
        // run replaces it.
        const fs::path data = data_ / ("d" + std::to_string(i)), stats = data_ / "s.json";
        Quiet(data);
        Result r =
            RunGame("--headless --no-render --autoplay --seed 5 --frames 400 --data-dir " +
                    data.string() + " --song " + song.string() + " --stats " + stats.string());
        ASSERT_EQ(r.code, 0) << r.output;
        beats[i++] = Stats(stats)["beats"];
    }
    // The lower bound leaves room for a few beats missed at the start or during the run, yet is
    // far above what the plain tone may give.
    EXPECT_GE(beats[0], 14) << "about 20 beats in 10 s at 120 BPM";
    EXPECT_LE(beats[1], 2) << "a song without a beat is given none";
}

TEST_F(MyMusicRuns, TheBestScoreOfASongSurvivesARestartAndARename) {
    // The new name contains a space, but only its folder is passed on the command line, so it
    // needs no quoting.
    const fs::path song = data_ / "mine.ogg", renamed = data_ / "still mine.ogg",
                   stats = data_ / "s.json";
    fs::copy_file(Scratch() / "music" / "mid.ogg", song);
    // Both runs share this data folder, and that is what makes the second a restart of the same
    // game.
    const std::string base = "--headless --no-render --seed 3 --data-dir " + (data_ / "d").string();
    Quiet(data_ / "d");
    // The built-in player scores a little, then lets the run fall.
    Result r = RunGame(
        base + " --autoplay --frames 3000 --song " + song.string() + " --stats " + stats.string(),
        "PULSEHOP_TOUR=score:4,idle,scene:Title");
    ASSERT_EQ(r.code, 0) << r.output;
    // Read now, because the second run writes its statistics to the same path.
    const json first = Stats(stats);
    ASSERT_GE(first["runs"].size(), 1u) << first.dump();
    const int score = first["runs"][0]["score"];
    EXPECT_GE(score, 4);
    EXPECT_EQ(first["runs"][0]["custom"], first["custom_song"]["hash"]);
    EXPECT_EQ(first["runs"][0]["song"], first["custom_song"]["theme"])
        << "played in its theme's scene";
    EXPECT_EQ(first["custom_song"]["best"], score);
    // One measuring here against none after the rename: the second run must recognise the song by
    // its content.
    EXPECT_EQ(first["custom_songs_measured"], 1);

    fs::rename(song, renamed);
    r = RunGame(base + " --frames 600 --scene Title --music-dir " + data_.string() + " --stats " +
                    stats.string(),
                "PULSEHOP_TOUR=title,tap:SongList,wait:20,tap:MyMusicEntry,wait:10");
    ASSERT_EQ(r.code, 0) << r.output;
    const json later = Stats(stats);
    ASSERT_EQ(later["my_music"].size(), 1u) << later.dump();
    EXPECT_EQ(later["my_music"][0]["file"], "still mine.ogg");
    // The best score is looked up by the content as well, so it shows beside the new name.
    EXPECT_EQ(later["my_music"][0]["best"], score);
    EXPECT_EQ(later["custom_songs_measured"], 0);
}

TEST_F(MyMusicRuns, ABestRunOnASongChosenFromTheListIsKeptAndPlaysBack) {
    const fs::path data = data_ / "d", stats = data_ / "live.json", again = data_ / "replay.json";
    Quiet(data);
    // The song gets a folder to itself, so row 0 of the list can be no other file.
    fs::create_directories(data_ / "mine");
    fs::copy_file(Scratch() / "music" / "fast.wav", data_ / "mine" / "fast.wav");
    // The built-in player waits while the list is used, then plays a short run.
    Result r =
        RunGame("--headless --no-render --autoplay --frames 3000 --data-dir " + data.string() +
                    " --music-dir " + (data_ / "mine").string() + " --stats " + stats.string(),
                "PULSEHOP_TOUR=idle,title,tap:SongList,wait:20,tap:MyMusicEntry,wait:10,tap:"
                "MyMusicRow0,wait:30,"
                "play,score:3,idle,scene:Title");
    ASSERT_EQ(r.code, 0) << r.output;
    const json live = Stats(stats);
    ASSERT_EQ(live["runs"].size(), 1u) << live.dump();
    const std::string hash = live["runs"][0]["custom"];
    // The recording is named after the hash, not the file, so two songs of the same name would not
    // share one.
    const fs::path kept = data / "best-runs" / ("custom-" + hash + ".rec");
    ASSERT_TRUE(fs::exists(kept));
    // The command line names neither the song nor the data folder: the recording has to lead to
    // the song by itself.
    r = RunGame("--replay " + kept.string() + " --no-render --stats " + again.string());
    ASSERT_EQ(r.code, 0) << r.output;
    // Compares the whole list of runs, not just the score, so a replay that strays in any recorded
    // field is noticed.
    EXPECT_EQ(Stats(again)["runs"], live["runs"]);
    // Another file under the song's name: the recording is refused, not played wrong.
    fs::copy_file(Scratch() / "music" / "slow.flac", data_ / "mine" / "fast.wav",
                  fs::copy_options::overwrite_existing);
    r = RunGame("--replay " + kept.string() + " --no-render");
    // Both the exit code and the message are checked, as a code alone could come from some other
    // refusal.
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.output.find("not the one the run was recorded with"), std::string::npos)
        << r.output;
}

}  // namespace
