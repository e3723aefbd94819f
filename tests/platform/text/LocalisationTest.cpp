/*
 * Exercises the text table from CSV to screen: parsing or rejecting it, choosing a language,
 * looking up a text with its fallbacks, and reordering right-to-left text for display.
 * Localisation is used through static calls, so its state outlives a test; the fixture resets it
 * before and after each one and keeps the machine's locale variables out of the way. A load
 * returns an empty string when it works and a message when it does not, hence the comparisons with
 * "".
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/core/Assets.h"
#include "platform/text/Localisation.h"
#include "tests/support/EngineTest.h"

using namespace platform;

namespace {

// The locale variables, cleared for a test and put back after it.
class LocaleEnv {
  public:
    LocaleEnv() {
        for (const char* v : kVars) {
            const char* old = std::getenv(v);
            // The value is copied before the variable is removed, since the pointer from getenv
            // need not stay valid after unsetenv. A missing variable is kept as nullopt, which an
            // empty string could not express.
            saved_.push_back(old ? std::optional<std::string>(old) : std::nullopt);
            unsetenv(v);
        }
    }
    // Goes by index because saved_[i] holds the old state of kVars[i]. A variable that was unset
    // is removed again, not set to "".
    ~LocaleEnv() {
        for (size_t i = 0; i < std::size(kVars); ++i) {
            if (saved_[i])
                setenv(kVars[i], saved_[i]->c_str(), 1);
            else
                unsetenv(kVars[i]);
        }
    }
    static void Set(const char* var, const char* value) { setenv(var, value, 1); }

  private:
    static constexpr const char* kVars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved_;
};

// The env member clears the variables when the fixture is constructed, ahead of SetUp, and
// restores them when it is destroyed, after TearDown, so no test body sees the machine's own
// locale.
class LocalisationTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Localisation::Reset();
    }
    void TearDown() override {
        Localisation::Reset();
        EngineTest::TearDown();
    }
    LocaleEnv env;
};

// A small table: French lacks one text, Hebrew is right to left by its code, "xx" by the
// table's flag.
constexpr const char* kFixture =
    "key,en,fr,he,xx\n"
    "@name,English,Français,עברית,Test\n"
    "@rtl,,,,yes\n"
    "Hello,Hello,Bonjour,שלום,abc\n"
    "Only English,Only English,,,\n"
    "\"Loading... \",\"Loading... \",\"Chargement... \",\"טוען... \",\"load \"\n";

TEST_F(LocalisationTest, ShippedTableHasEveryKeyTheGameUsesInEveryLanguage) {
    ASSERT_EQ(Localisation::LoadTable(Assets::Path("text/localisation.csv")), "");
    const std::vector<std::string> languages = Localisation::Languages();
    EXPECT_EQ(languages, (std::vector<std::string>{"en", "fr", "el"}));
    const char* keys[] = {"Tap To Start",      "New Record",          "Theme Unlocked",
                          "Loading... ",       "Trophy.LevelOne",     "Trophy.WhoYouAre",
                          "Trophy.Apocalypse", "Trophy.HonestyNTime", "Trophy.DoesntMatter",
                          "Trophy.StarDrive",  "Trophy.LGND",         "Trophy.LevelFour"};
    for (const std::string& lang : languages) {
        ASSERT_TRUE(Localisation::SetLanguage(lang));
        EXPECT_FALSE(Localisation::IsRightToLeft(lang));
        EXPECT_FALSE(Localisation::LanguageName(lang).empty());
        for (const char* key : keys) {
            SCOPED_TRACE(lang + " / " + key);
            EXPECT_TRUE(Localisation::HasKey(key));
            const std::string text = Localisation::Get(key);
            EXPECT_FALSE(text.empty());
            if (lang != "en") {
                EXPECT_NE(text, key);  // really translated
            }
        }
        EXPECT_EQ(Localisation::Get("Loading... ").back(), ' ');  // the percentage follows it
    }
    EXPECT_EQ(Localisation::LanguageName("el"), "Ελληνικά");
    // A lookup that falls back leaves a warning, so a count of zero shows that each listed key has
    // its own text in each language.
    EXPECT_EQ(CountLogs(LogLevel::Warning), 0);
    EXPECT_EQ(CountLogs(LogLevel::Error), 0);
}

TEST_F(LocalisationTest, FallsBackToEnglishThenToTheKeyWarningOnce) {
    ASSERT_EQ(Localisation::LoadTableFromText(kFixture), "");
    ASSERT_TRUE(Localisation::SetLanguage("fr"));
    EXPECT_EQ(Localisation::Get("Hello"), "Bonjour");
    EXPECT_EQ(Localisation::Get("Loading... "), "Chargement... ");
    // An empty cell counts as missing: "Only English" has no French text and gets the English one,
    // while "Nowhere" has no row and gets the key itself. Three rounds show that a repeated miss
    // is not logged again.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Localisation::Get("Only English"), "Only English");
        EXPECT_EQ(Localisation::Get("Nowhere"), "Nowhere");
    }
    EXPECT_EQ(CountLogs(LogLevel::Warning, "\"Only English\""), 1);
    EXPECT_EQ(CountLogs(LogLevel::Warning, "\"Nowhere\""), 1);
    EXPECT_EQ(CountLogs(LogLevel::Warning), 2);

    // A region falls back to its language; an unknown language to English, with a warning.
    EXPECT_TRUE(Localisation::SetLanguage("fr_CA.UTF-8"));
    EXPECT_EQ(Localisation::CurrentLanguage(), "fr");
    // A false return does not mean that nothing changed: the language goes from French to English.
    EXPECT_FALSE(Localisation::SetLanguage("zz"));
    EXPECT_EQ(Localisation::CurrentLanguage(), "en");
    EXPECT_EQ(Localisation::Get("Hello"), "Hello");
    EXPECT_EQ(CountLogs(LogLevel::Warning, "\"zz\""), 1);
}

TEST_F(LocalisationTest, CsvQuotingLineEndingsAndComments) {
    const std::string csv =
        "\xEF\xBB\xBFkey,en,fr\r\n"
        "# a comment row, ignored\r\n"
        "\r\n"
        "Comma,\"One, two\",\"Un, deux\"\r\n"
        "Quote,\"Say \"\"hi\"\"\",\"Dis « salut »\"\r\n"
        "Lines,\"First\nSecond\",\"Premier\nSecond\"\r\n"
        " Spaced , kept ,  gardé  \r\n"
        "Last,no newline at the end,fin";
    ASSERT_EQ(Localisation::LoadTableFromText(csv), "");
    Localisation::SetLanguage("en");
    EXPECT_EQ(Localisation::Get("Comma"), "One, two");
    EXPECT_EQ(Localisation::Get("Quote"), "Say \"hi\"");
    EXPECT_EQ(Localisation::Get("Lines"), "First\nSecond");
    // Spaces round an unquoted cell are part of it, for keys too, so the lookup must carry the
    // same spaces.
    EXPECT_EQ(Localisation::Get(" Spaced "), " kept ");
    EXPECT_EQ(Localisation::Get("Last"), "no newline at the end");
    // That row holds a comma, so read as data it would have defined exactly this key.
    EXPECT_FALSE(Localisation::HasKey("# a comment row"));
    Localisation::SetLanguage("fr");
    EXPECT_EQ(Localisation::Get("Comma"), "Un, deux");
    EXPECT_EQ(Localisation::Get(" Spaced "), "  gardé  ");
    EXPECT_EQ(Localisation::Get("Last"), "fin");
}

TEST_F(LocalisationTest, MalformedTableNamesTheLineAndKeepsKeysAsTexts) {
    struct Case {
        const char* csv;
        const char* where;
        const char* what;
    };
    const Case cases[] = {
        {"key,en,fr\nA,a,\"b\nB,b,c\n", "bad.csv:2:", "never closed"},
        {"key,en,fr\nA,a,b\nB,say \"hi\",c\n", "bad.csv:3:", "quote inside an unquoted cell"},
        {"key,en,fr\nA,\"a\" b,c\n", "bad.csv:2:", "after the closing quote"},
        {"key,en,fr\nA,a,b\n\"Multi\nline\",x,y\nC,one, two,three\n",
         "bad.csv:5:", "4 cells where the header has 3"},
        {"key,en,fr\nA,a\n", "bad.csv:2:", "2 cells"},
        {"key,en,fr\nA,a,b\nB,b,c\nA,again,encore\n", "bad.csv:4:", "already defined on line 2"},
        {"id,en,fr\nA,a,b\n", "bad.csv:1:", "must start with \"key\""},
        {"key,en,EN\n", "bad.csv:1:", "appears twice"},
        {"key,en,f r\n", "bad.csv:1:", "not a language code"},
        {"key,en\n,a\n", "bad.csv:2:", "without a key"},
        {"key,en,fr\n@rtl,maybe,no\n", "bad.csv:2:", "@rtl"},
        {"", "bad.csv", "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.csv);
        Localisation::Reset();
        const std::string err = Localisation::LoadTableFromText(c.csv, "bad.csv");
        EXPECT_NE(err.find(c.where), std::string::npos) << err;
        EXPECT_NE(err.find(c.what), std::string::npos) << err;
        // In several cases the row for "A" is well formed and a later one is not; getting "A" and
        // not "a" shows that a table is taken whole or not at all.
        EXPECT_EQ(Localisation::Get("A"), "A");  // the game runs on with keys as texts
    }

    // A bad reload keeps the table that worked.
    ASSERT_EQ(Localisation::LoadTableFromText(kFixture), "");
    Localisation::SetLanguage("fr");
    EXPECT_NE(Localisation::LoadTableFromText("key,en\nHello,\"x\n"), "");
    EXPECT_EQ(Localisation::Get("Hello"), "Bonjour");

    // The table the game loads by itself: its error is logged once, with the line.
    const std::string oldRoot = Assets::Root();
    const auto dir =
        std::filesystem::temp_directory_path() / ("pulsehop-text-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "text");
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // the lookup reads it. The unquoted comma in the last row makes four cells under a three-cell
    // header.
    std::ofstream(dir / "text" / "localisation.csv")
        << "key,en,fr\nTap To Start,Tap,Touchez\nNew Record,New, Record,x\n";
    Assets::SetRoot(dir.string());
    Localisation::Reset();
    EXPECT_EQ(Localisation::Get("Tap To Start"), "Tap To Start");
    EXPECT_EQ(Localisation::Get("New Record"), "New Record");
    EXPECT_EQ(CountLogs(LogLevel::Error, "localisation.csv:3:"), 1);
    Localisation::Reset();
    std::filesystem::remove(dir / "text" / "localisation.csv");
    EXPECT_EQ(Localisation::Get("Tap To Start"), "Tap To Start");
    EXPECT_EQ(Localisation::Get("New Record"), "New Record");
    EXPECT_EQ(CountLogs(LogLevel::Error, "cannot be read"), 1);
    Assets::SetRoot(oldRoot);  // the asset folder found later: the table loads then
    EXPECT_EQ(Localisation::Get("Tap To Start", false), "Tap To Start");
    // Text and key are the same here, so it is HasKey that shows the table was loaded, with no
    // Reset after the root was put back.
    EXPECT_TRUE(Localisation::HasKey("Tap To Start"));
    EXPECT_EQ(CountLogs(LogLevel::Error, "cannot be read"), 1);
    std::filesystem::remove_all(dir);
}

TEST_F(LocalisationTest, LanguageFromTheLocale) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    };
    // A null pointer leaves the variable unset, while "" sets it to nothing. For
    // "fr_BE.UTF-8@euro", LC_ALL is unset, so LC_MESSAGES decides; without region, encoding and
    // modifier it is "fr", and LANG is not used. In the last row German has no column, and the
    // result is English, not the French of LANG.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "en"},
        {nullptr, nullptr, "fr_FR.UTF-8", "fr"},
        {nullptr, nullptr, "he_IL", "he"},
        {nullptr, "fr_BE.UTF-8@euro", "he_IL.UTF-8", "fr"},
        {"he_IL.UTF-8", "fr_FR", "fr_FR", "he"},
        {"", "", "fr", "fr"},           // empty variables do not count
        {nullptr, nullptr, "C", "en"},  // the C locale means no preference
        {nullptr, nullptr, "de_DE.UTF-8", "en"},
        {"de_DE", nullptr, "fr_FR", "en"},  // the first variable set decides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " +
                     (c.lcMessages ? c.lcMessages : "-") + " " + (c.lang ? c.lang : "-"));
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        unsetenv("LANG");
        if (c.lcAll) LocaleEnv::Set("LC_ALL", c.lcAll);
        if (c.lcMessages) LocaleEnv::Set("LC_MESSAGES", c.lcMessages);
        if (c.lang) LocaleEnv::Set("LANG", c.lang);
        Localisation::Reset();
        ASSERT_EQ(Localisation::LoadTableFromText(kFixture), "");
        EXPECT_EQ(Localisation::CurrentLanguage(), c.expected);
    }
    // An explicit choice (--lang) wins over the locale.
    Localisation::Reset();
    LocaleEnv::Set("LANG", "fr_FR.UTF-8");
    ASSERT_EQ(Localisation::LoadTableFromText(kFixture), "");
    EXPECT_TRUE(Localisation::SetLanguage("en"));
    EXPECT_EQ(Localisation::Get("Hello"), "Hello");
}

TEST_F(LocalisationTest, RightToLeftTextsAreReversedForDisplay) {
    ASSERT_EQ(Localisation::LoadTableFromText(kFixture), "");
    EXPECT_TRUE(Localisation::IsRightToLeft("he"));  // by its code
    EXPECT_TRUE(Localisation::IsRightToLeft("xx"));  // by the table's flag
    EXPECT_FALSE(Localisation::IsRightToLeft("fr"));
    // Arabic has no column in the fixture, so the code alone decides, even with a region after it.
    EXPECT_TRUE(Localisation::IsRightToLeft("ar-EG"));

    Localisation::SetLanguage("he");
    EXPECT_EQ(Localisation::Get("Hello"), "םולש");
    EXPECT_EQ(Localisation::Get("Hello", false), "שלום");
    EXPECT_EQ(Localisation::Get("Loading... "), " ...ןעוט");
    Localisation::SetLanguage("xx");
    EXPECT_EQ(Localisation::Get("Hello"), "abc");  // a Latin run keeps its order
    // The space after "load" is not part of the Latin run, so it moves to the front while the
    // letters stay in order.
    EXPECT_EQ(Localisation::Get("Loading... "), " load");

    // The Hebrew letters are reversed and the runs swap places; "world 123" counts as one run,
    // inner space included, and moves as a block.
    EXPECT_EQ(Localisation::ReverseForDisplay("שלום world 123"), "world 123 םולש");
    EXPECT_EQ(Localisation::ReverseForDisplay("(אב)"), "(בא)");      // brackets mirror
    EXPECT_EQ(Localisation::ReverseForDisplay("אב\nגד"), "בא\nדג");  // line by line
    EXPECT_EQ(Localisation::ReverseForDisplay("רמה 4/5"), "4/5 המר");
    EXPECT_EQ(Localisation::ReverseForDisplay(""), "");
    // The literals are split because a hex escape takes in the hex digits that follow it, and both
    // a and b are hex digits. The bytes EF BF BD are U+FFFD in UTF-8, and the three characters
    // come out in reverse order.
    EXPECT_EQ(Localisation::ReverseForDisplay("a\xFF"
                                              "b"),
              "b\xEF\xBF\xBD"
              "a");  // a stray byte is replaced
}

}  // namespace
