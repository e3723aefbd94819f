/*
 * Tests for the two readers that turn JSON text into usable data: the theme table and the asset
 * manifest. Both take the text, a name that goes into their messages, and a Problems list that
 * they append to. Damage is contained at the smallest level that works: a bad field is dropped, an
 * unusable entry is left out, and a text without the expected array gives a null json. The tests
 * therefore check what survives together with the exact number of problems, so an extra or a
 * missing report fails too.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "content/DataFiles.h"
#include "game/music/SongTable.h"

using content::Problems;
using nlohmann::json;

namespace {
// A file that can't be opened gives an empty string, which ReadThemeTable answers with null and
// one problem, so a wrong path fails the test that uses it.
std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
// Counts the problems that contain the text; one that contains it twice still counts once.
int Mentioning(const Problems& problems, const std::string& text) {
    int n = 0;
    for (const std::string& p : problems) n += p.find(text) != std::string::npos;
    return n;
}
}  // namespace

TEST(ThemeTable, TheGamesOwnTableReadsWithoutAProblem) {
    Problems problems;
    json themes = content::ReadThemeTable(Slurp(PULSEHOP_SOURCE_DIR "/assets/data/themes.json"),
                                          "themes.json", problems);
    // gtest evaluates the streamed message only when the check fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    ASSERT_EQ(themes.size(), size_t(game::kSongCount));
    EXPECT_EQ(themes[3]["bloom"]["iterations"], 2);
    EXPECT_EQ(themes[3]["backgroundColorTo"].size(), 4u);
}

TEST(ThemeTable, EachBadFieldIsReportedWithItsEntryAndLeftToItsDefault) {
    // Each case: the theme's fields, the field reported.
    const std::pair<const char*, const char*> cases[] = {
        {R"("v": "9")", "\"v\" wants a number"},
        {R"("colorAngle": true)", "\"colorAngle\" wants a number"},
        {R"("colorMaxLength": 7)", "\"colorMaxLength\" wants a number from 0 to 1"},
        {R"("backgroundColorFrom": "navy")", "\"backgroundColorFrom\" wants a colour"},
        {R"("alphaColor": [1, "1", 1])", "\"alphaColor\" wants a colour"},
        {R"("alphaColor": [1, 1])", "\"alphaColor\" wants a colour"},
        {R"("bloom": "strong")", "\"bloom\" wants an object"},
        {R"("bloom": {"threshold": "high"})", "\"bloom.threshold\" wants a number"},
        {R"("bloom": {"iterations": 1e30})",
         "\"bloom.iterations\" wants a whole number from 0 to 8"},
        {R"("bloom": {"iterations": 1.5})", "\"bloom.iterations\" wants a whole number"},
        {R"("bloom": {"blendMode": 3})", "\"bloom.blendMode\" wants one of add/screen"},
        {R"("id": 4)", "\"id\" wants a text"},
        {R"("glowUpAlfa": 0.5)", "unknown field \"glowUpAlfa\""},
    };
    // The bad field is spliced into the second of two themes, beside a good glowUpAlpha. Messages
    // count themes from 1, hence "theme 2 (song 4)" for themes[1].
    for (const auto& [fields, reported] : cases) {
        Problems problems;
        const std::string text =
            std::string(R"({"themes": [{"song": 1}, {"song": 4, "glowUpAlpha": 0.7, )") + fields +
            "}]}";
        json themes = content::ReadThemeTable(text, "data/themes.json", problems);
        // Must be an ASSERT: problems[0] is read next and doesn't exist in an empty list.
        ASSERT_EQ(problems.size(), 1u) << fields;
        EXPECT_NE(problems[0].find("data/themes.json: theme 2 (song 4), "), std::string::npos)
            << problems[0];
        EXPECT_NE(problems[0].find(reported), std::string::npos) << problems[0];
        ASSERT_EQ(themes.size(), 2u) << "the theme stays, only the field goes";
        EXPECT_EQ(themes[1]["glowUpAlpha"], 0.7) << "its good fields are kept";
        // What the scenes then read: the default, never an exception.
        const json bloom = themes[1].value("bloom", json::object());
        // value() falls back to its default for an absent key, but throws when the stored value
        // has the wrong type. A "v" left as the text "9" would throw here.
        EXPECT_NO_THROW((void)themes[1].value("v", 9.0f));
        EXPECT_NO_THROW((void)bloom.value("iterations", 1));
        EXPECT_NO_THROW((void)bloom.value("blendMode", std::string("add")));
    }
}

TEST(ThemeTable, ThemesWithoutAUsableSongAreLeftOutAndABrokenFileGivesNull) {
    Problems problems;
    json themes = content::ReadThemeTable(
        R"({"themes": [{"song": "2"}, {"song": 12}, 5, {"song": 3}, {"song": 3}]})", "t.json",
        problems);
    // Of the five entries, the text "2", the number 12, the bare 5 and the second song 3 go, each
    // with its own problem.
    ASSERT_EQ(themes.size(), 1u);
    EXPECT_EQ(themes[0]["song"], 3);
    EXPECT_EQ(problems.size(), 4u);
    EXPECT_EQ(Mentioning(problems, "repeats an earlier theme"), 1);

    for (const char* broken :
         {"", "{\"themes\": [", "[1, 2]", "{\"themes\": {}}", "{\"themes\": 3}"}) {
        // A fresh list for each text, so that the count of one belongs to this text alone.
        Problems p;
        EXPECT_TRUE(content::ReadThemeTable(broken, "t.json", p).is_null()) << broken;
        EXPECT_EQ(p.size(), 1u) << broken;
    }
}

TEST(Manifest, PathsStayInsideTheAssetsFolder) {
    // Dots matter only when ".." is a whole path component: "a..b.ogg" and the folder "..." are
    // ordinary names.
    for (const char* inside : {"sfx/tap.wav", "songs/a..b.ogg", "./x.wav", "a/.../b"})
        EXPECT_TRUE(content::StaysInsideAssets(inside)) << inside;
    // "sfx/.." is refused although it resolves to the assets folder itself.
    for (const char* outside :
         {"", "/etc/passwd", "../x.wav", "sfx/../../x.wav", "..", "sfx/..", "//x"})
        EXPECT_FALSE(content::StaysInsideAssets(outside)) << outside;
    // The explicit length keeps the zero byte in the view; built from the bare literal it would
    // end after "a".
    EXPECT_FALSE(content::StaysInsideAssets(std::string_view("a\0b", 3)));
}

TEST(Manifest, BadEntriesAreLeftOutAndBadFieldsDropped) {
    Problems problems;
    json entries = content::ReadManifest(R"({"entries": [
        {"kind": "sfx", "name": "tap", "path": "sfx/tap.wav", "durationSeconds": 0.1},
        {"kind": "sfx", "name": "escape", "path": "../../etc/passwd"},
        {"kind": "sfx", "name": "absolute", "path": "/etc/passwd"},
        {"kind": 3, "name": "x", "path": "a.wav"},
        {"kind": "sfx", "path": "a.wav"},
        [],
        {"kind": "song", "name": "apocalypse", "path": "songs/apocalypse.ogg", "number": "4", "bpm": 150, "title": 7}
    ]})",
                                         "manifest.json", problems);
    // Entries 1 and 7 of the text survive, so entries[1] below is the one the messages call entry
    // 7.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]["durationSeconds"], 0.1) << "the tools' own notes are kept";
    EXPECT_EQ(entries[1]["bpm"], 150);
    EXPECT_FALSE(entries[1].contains("number"));
    EXPECT_FALSE(entries[1].contains("title"));
    EXPECT_EQ(Mentioning(problems, "leaves the assets folder"), 2);
    EXPECT_EQ(Mentioning(problems, "manifest.json: entry 4, field \"kind\""), 1);
    EXPECT_EQ(Mentioning(problems, "entry 5, field \"name\""), 1);
    EXPECT_EQ(Mentioning(problems, "entry 6 is not an object"), 1);
    EXPECT_EQ(
        Mentioning(problems, "entry 7 (\"apocalypse\"), field \"number\" wants a whole number"), 1);
    EXPECT_EQ(Mentioning(problems, "field \"title\" wants a text"), 1);
    // Two paths, one kind, one name, one non-object and two dropped fields make seven. This has to
    // come before the next read, which appends to the same list.
    EXPECT_EQ(problems.size(), 7u);
    EXPECT_TRUE(content::ReadManifest("{\"entries\": 1}", "m.json", problems).is_null());
}
