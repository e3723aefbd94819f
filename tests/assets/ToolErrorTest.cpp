// The asset tools on bad input: each stops with a message naming the problem, exits non-zero
// and leaves no half-written output behind; voice text never reaches a shell. Plus spritepack's
// atlas scale, which must leave every sprite its world size.

#include <gtest/gtest.h>
#include <sndfile.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <vector>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the asset command-line tools as child processes and judges them from outside, by exit
// status, printed text and the files they leave. Each test writes its inputs into the fixture's
// temporary folder, joins a command line, hands it to Exec and checks the ToolRun that comes back.
// Most bad inputs sit in tables that pair an input with the message expected for it; the cases of
// a table share one folder, so a file left by one is still there for the next. Tests of successful
// runs also look at the output, reading back JSON and, for a song, the decoded samples.
struct ToolRun {
    int status = 0;
    std::string output;
};

// The command goes through the shell, so callers must pass paths that need no quoting. Standard
// error is folded into the same pipe because the tests search one string for the message. If the
// pipe cannot be opened the status is -1, which passes a check for non-zero, but the text "popen
// failed" then fails the message check.
ToolRun Exec(const std::string& command) {
    ToolRun r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return {-1, "popen failed"};
    char buf[512];
    while (fgets(buf, sizeof buf, p)) r.output += buf;
    // This is the wait status, not the bare exit code (an exit code of 1 reads as 256 on Linux),
    // so compare it only with 0. The loop above has read to the end of the output first, so the
    // tool cannot block on a full pipe while it is waited for.
    r.status = pclose(p);
    return r;
}

class ToolErrors : public ::testing::Test {
  protected:
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folders. Within one process the tests run in turn, each with a fresh folder.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("pulsehop-tool-errors-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    // GoogleTest calls this after a failed ASSERT too, so the next test in the process, which uses
    // the same folder name, starts empty.
    void TearDown() override { fs::remove_all(dir_); }
    // An existing file of that name is replaced, which lets a loop reuse one name for all its
    // cases. The stream is a temporary, closed at the end of its statement, so the text is on disk
    // before a tool is started on it.
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path p = dir_ / name;
        std::ofstream(p) << text;
        return p.string();
    }
    // Builds a name without creating anything, so it serves for outputs and for inputs that are
    // meant to be absent.
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // Packs atlas "a" of the given atlas list, drawings and output in the test folder.
    ToolRun Spritepack(const std::string& atlasesJson) {
        const std::string atlases = Write("atlases.json", atlasesJson);
        // The folder is passed twice, as the place of the drawings and as the place for the
        // output, so a.png and a.json land beside the SVG files.
        return Exec(std::string(SPRITEPACK) + " " + atlases + " a " + dir_.string() + " " +
                    dir_.string() + " " + Path("frag.json"));
    }
    fs::path dir_;
};

const char* kSongBase =
    R"({"id": "t", "number": 1, "title": "T", "creator": "C", "bpm": 120, "key": "%KEY%",
  "progressions": {"a": "1 4"}, "melodies": {"m": ["%BAR%"]},
  "sections": [{"name": "s", "bars": 1, "prog": "a", "lead": "%LEAD%"}]})";

// The lengths 5, 5 and 6 are those of the placeholders %KEY%, %BAR% and %LEAD%, and must change
// with them. A placeholder missing from the base makes replace throw.
std::string Song(const std::string& key, const std::string& bar, const std::string& lead) {
    std::string s = kSongBase;
    s.replace(s.find("%KEY%"), 5, key);
    s.replace(s.find("%BAR%"), 5, bar);
    s.replace(s.find("%LEAD%"), 6, lead);
    return s;
}

TEST_F(ToolErrors, SongsynthNamesTheFaultAndWritesNothing) {
    struct Case {
        // The message is a part of the output, not the whole of it. It is specific enough that a
        // score refused for some other reason fails its case. The cases made with Song spoil one
        // of its three arguments and keep the other two good.
        std::string score, message;
    } cases[] = {
        {"{ not json", "not valid JSON"},
        {Song("H", "1 2 3 4", "m"), "unknown key \"H\""},
        {Song("C", "1 2 3 4", "nope"), "unknown melody \"nope\""},
        {Song("C", "1 2 3", "m"), "a bar needs 1, 2, 4, 8 or 16 tokens"},
        {Song("C", "1 x 3 4", "m"), "bad token \"x\""},
        {R"({"id": "t", "number": 1, "title": "T", "creator": "C", "bpm": 120, "key": "C",
            "progressions": {"a": "1"}, "drums": {"d": {"cowbell": "x..."}},
            "sections": [{"name": "s", "bars": 1, "prog": "a", "drums": "d"}]})",
         "unknown lane \"cowbell\""},
        {R"({"id": "t", "number": 1, "title": "T", "creator": "C", "bpm": 120, "key": "C",
            "progressions": {"a": "1"}, "sections": [{"name": "s", "bars": 1, "prog": "a", "gap": 6}]})",
         "gap must be 0 to 4 beats"},
        {R"({"id": "t", "number": 1, "title": "T", "creator": "C", "bpm": 120, "key": "C",
            "progressions": {"a": "1"}, "sections": [{"name": "s", "bars": 1, "prog": "a", "tempo": [120, 900]}]})",
         "tempo out of range"},
        {R"({"id": "t", "number": 1, "title": "T", "creator": "C", "bpm": 120, "key": "C",
            "progressions": {"a": "1"}, "sections": [{"name": "s", "bars": 1, "prog": "a", "stab": "none"}]})",
         "unknown stab pattern \"none\""},
        {R"({"id": "t", "number": 1, "title": "T", "creator": "C", "bpm": 120, "key": "C", "sound": {"pad": {"filter": "comb"}},
            "progressions": {"a": "1"}, "sections": [{"name": "s", "bars": 1, "prog": "a", "pad": 0.5}]})",
         "unknown filter \"comb\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string score = Write("score.json", c.score), out = Path("out.ogg");
        const ToolRun r =
            Exec(std::string(SONGSYNTH) + " " + score + " " + out + " " + Path("frag.json"));
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(out));
        // The unfinished output under its .part name must be gone as well, not just the final
        // file.
        EXPECT_FALSE(fs::exists(out + ".part"));
    }
}

// The arrangement follows the score's tempo map and stops: a bar at 120 BPM then a bar ramped
// down to 60 places the second section at 2 s and makes it longer than a bar at 120; a stop's
// beat is silent, and the last bar rings out into a tail that ends in silence.
TEST_F(ToolErrors, SongsynthFollowsTempoChangesAndStops) {
    // At 120 BPM a beat lasts 0.5 s and the first bar 2 s, so a gap of 1 silences 1.5 s to 2 s.
    // Hats on all sixteen steps, a kick, a bass and a pad give the stop something to silence, and
    // the reverb level of 0 keeps a tail from filling it.
    const std::string score =
        Write("score.json", R"({"id": "t", "number": 1, "title": "T", "creator": "C",
        "bpm": 120, "key": "A", "mode": "minor",
        "progressions": {"a": "1"}, "drums": {"d": {"kick": "x...x...x...x...", "hat": "xxxxxxxxxxxxxxxx"}},
        "bass": {"b": "r-r-r-r-r-r-r-r-"}, "sound": {"reverb": {"level": 0}},
        "sections": [{"name": "one", "bars": 1, "prog": "a", "drums": "d", "bass": "b", "pad": 0.5, "gap": 1},
                     {"name": "two", "bars": 1, "prog": "a", "drums": "d", "bass": "b", "tempo": [120, 60]}]})");
    const std::string out = Path("t.ogg"), frag = Path("t.json");
    const ToolRun r = Exec(std::string(SONGSYNTH) + " " + score + " " + out + " " + frag);
    ASSERT_EQ(r.status, 0) << r.output;
    nlohmann::json f;
    std::ifstream(frag) >> f;
    const nlohmann::json& e = f["entries"][0];
    ASSERT_EQ(e["sections"].size(), 2u);
    EXPECT_NEAR(e["sections"][1]["start"].get<double>(), 2.0, 0.001);
    // Ramped from 120 to 60 BPM, the bar lasts between 2 s and 4 s (about 2.8 s).
    const double second = e["durationSeconds"].get<double>() - 3.0 - 2.0;
    // What is left after taking off the 3 s tail and the 2 s first bar is the ramped bar. If the
    // tempo falls evenly over its four beats, it lasts 4 ln 2, or 2.77 s. A bar that stayed at 120
    // would last 2 s and one wholly at 60 would last 4 s, and the two bounds shut both out.
    EXPECT_GT(second, 2.5);
    EXPECT_LT(second, 3.5);
    SF_INFO info{};
    SNDFILE* sf = sf_open(out.c_str(), SFM_READ, &info);
    ASSERT_NE(sf, nullptr);
    std::vector<float> x(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(sf, x.data(), info.frames);
    sf_close(sf);
    // Level in dB between two times in seconds. The factor 2 assumes interleaved stereo and is
    // applied after rounding to a whole frame, so a range starts on a left sample: 0.5 s at 48 kHz
    // is index 48000. The 1e-20 keeps the logarithm finite on pure silence, which reads as -200
    // dB.
    auto rms = [&](double from, double to) {
        double acc = 0.0;
        const size_t a = size_t(from * info.samplerate) * 2, b = size_t(to * info.samplerate) * 2;
        for (size_t i = a; i < b && i < x.size(); ++i) acc += double(x[i]) * x[i];
        return 10.0 * std::log10(acc / double(b - a) + 1e-20);
    };
    // The window stays 20 ms inside the silent beat at both ends, so the sounds next to it do not
    // count. Measuring against the playing part of the same bar makes the test independent of the
    // song's overall loudness.
    EXPECT_LT(rms(1.52, 1.98), rms(0.5, 1.4) - 30.0) << "the stop's last beat is not silent";
    EXPECT_LT(
        rms(double(info.frames) / info.samplerate - 0.1, double(info.frames) / info.samplerate),
        -60.0);
}

TEST_F(ToolErrors, SfxsynthRejectsBadRecipes) {
    struct Case {
        // The last recipe is well formed and names a known wave; its fault is that a gain of 0
        // leaves nothing to hear.
        std::string recipe, message;
    } cases[] = {
        {R"({"effects": {"a": {"layers": [{"wave": "kazoo"}]}}})", "unknown wave \"kazoo\""},
        {R"({"effects": {"a": {"layers": []}}})", "non-empty \"layers\""},
        {R"({"effects": {"a": {"length": 60, "layers": [{"wave": "sine"}]}}})", "length must be"},
        {R"({"effects": {"a": {"layers": [{"wave": "sine", "gain": 0}]}}})", "renders silent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const ToolRun r = Exec(std::string(SFXSYNTH) + " " + Write("fx.json", c.recipe) + " " +
                               dir_.string() + " " + Path("frag.json"));
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(Path("frag.json")));
    }
}

TEST_F(ToolErrors, SpritepackRejectsMissingAndBrokenDrawings) {
    // No case gives a value for {{w}}, so this drawing fails once its template is filled in. The
    // case with a size of 0 uses it too, and still expects the complaint about the size.
    Write(
        "ok.svg",
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8"><rect width="{{w}}" height="8" fill="#fff"/></svg>)");
    Write("broken.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect");
    struct Case {
        std::string sprite, message;
    } cases[] = {
        {R"({"svg": "absent.svg"})", "cannot open"},
        {R"({"svg": "broken.svg"})", "does not parse"},
        {R"({"svg": "ok.svg"})", "unfilled template variable"},
        {R"({"svg": "ok.svg", "size": [0, 8]})", "size must be"},
        {R"({"procedural": "sparkle"})", "unknown procedural sprite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const ToolRun r = Spritepack(R"({"atlases": {"a": {"sprites": {"s": )" + c.sprite + "}}}}");
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(Path("a.png")));
    }
}

// A scaled atlas shrinks the pixels, the nine-slice borders and the pixels per unit alike, so a
// sprite's world size and its slices' world widths are those of scale 1; a scale that would
// leave a fraction of a pixel anywhere is refused rather than rounded.
TEST_F(ToolErrors, SpritepackScalesPixelsBordersAndUnitsTogether) {
    Write(
        "box.svg",
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8"><rect width="8" height="8" fill="#fff"/></svg>)");
    const std::string sprites =
        R"("sprites": {"panel": {"svg": "box.svg", "size": [128, 64], "border": [16, 8, 16, 0]},
                                               "icon": {"svg": "box.svg"}})";
    // The atlas text is spliced in ahead of the sprites, so it has to end with its own comma.
    const auto pack = [&](const std::string& atlas) {
        return Spritepack(R"({"atlases": {"a": {"pixelsPerUnit": 64, )" + atlas + sprites + "}}}");
    };
    ToolRun r = pack(R"("scale": 0.25, )");
    ASSERT_EQ(r.status, 0) << r.output;
    nlohmann::json meta;
    std::ifstream(Path("a.json")) >> meta;
    // 64 pixels per unit times 0.25 is 16. The panel goes from 128 to 32 pixels wide, which is 2
    // units both before and after.
    EXPECT_EQ(meta["pixelsPerUnit"], 16);
    const nlohmann::json& panel = meta["sprites"]["panel"];
    EXPECT_EQ(panel["w"], 32);
    EXPECT_EQ(panel["h"], 16);
    EXPECT_EQ(panel["border"], nlohmann::json({4, 2, 4, 0}));
    // The icon gives no size, and its width follows the pixels per unit rather than the 8 by 8
    // viewBox.
    EXPECT_EQ(meta["sprites"]["icon"]["w"], 16);  // one unit, as at scale 1
    nlohmann::json frag;
    std::ifstream(Path("frag.json")) >> frag;
    EXPECT_EQ(frag["entries"][0]["pixelsPerUnit"], 16);

    struct Case {
        std::string atlas, message;
    } cases[] = {
        {R"("scale": 0.1, )", "not a whole number of pixels"},  // 12.8 by 6.4
        {R"("scale": 0.0625, )", "border must be"},             // sizes whole, the 8 a half pixel
        {R"("scale": 0, )", "scale must be"},
        {R"("scale": "half", )", "scale must be"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.atlas);
        // The successful pack above left both files in the folder, and without their removal the
        // checks for absence would fail on them.
        fs::remove(Path("a.png"));
        fs::remove(Path("frag.json"));
        r = pack(c.atlas);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(Path("a.png")));
        EXPECT_FALSE(fs::exists(Path("frag.json")));
    }
}

TEST_F(ToolErrors, ManifestRefusesDuplicatesAndMissingFiles) {
    // The manifest tool needs this file only to exist, so one byte will do. Both entries of the
    // duplicate list point at it, which leaves the repeated kind and name as their one fault.
    Write("here.wav", "x");
    const std::string dup =
        Write("dup.json", R"({"entries": [{"kind": "sfx", "name": "a", "path": "here.wav"},
                                                              {"kind": "sfx", "name": "a", "path": "here.wav"}]})");
    const std::string missing =
        Write("missing.json", R"({"entries": [{"kind": "sfx", "name": "b", "path": "gone.wav"}]})");
    ToolRun r =
        Exec(std::string(ASSETMANIFEST) + " " + Path("m.json") + " " + dir_.string() + " " + dup);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("two sfx entries named \"a\""), std::string::npos) << r.output;
    r = Exec(std::string(ASSETMANIFEST) + " " + Path("m.json") + " " + dir_.string() + " " +
             missing);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("missing file gone.wav"), std::string::npos) << r.output;
    // One check after both runs is enough, since neither may create the manifest.
    EXPECT_FALSE(fs::exists(Path("m.json")));
}

TEST_F(ToolErrors, GlyphbakeRejectsMissingFontsAndBrokenTexts) {
    nlohmann::json manifest;
    std::ifstream(std::string(PULSEHOP_ASSET_DIR) + "/manifest.json") >> manifest;
    std::string font;
    for (const auto& e : manifest["entries"])
        if (e["kind"] == "font" && e["name"] == "main")
            font = std::string(PULSEHOP_ASSET_DIR) + "/" + e["path"].get<std::string>();
    // The two text cases and the good run need a real font, taken from the built assets. Without
    // one they would fail over the font and say nothing about the text.
    ASSERT_FALSE(font.empty());
    // The bytes CE 9E are the UTF-8 form of the Greek capital xi. The broken text below stops
    // after CE, which announces a second byte that never comes.
    const std::string good = Write("good.txt", "Ab\xCE\x9E");
    const std::string broken = Write("broken.txt", "Ab\xCE");
    const std::string notFont = Write("not.ttf", "plain text");
    struct Case {
        std::string font, text, message;
    } cases[] = {
        {Path("absent.ttf"), good, "cannot read the font"},
        {notFont, good, "cannot open the font"},
        {font, Path("absent.txt"), "cannot read"},
        {font, broken, "malformed UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const ToolRun r =
            Exec(std::string(GLYPHBAKE) + " " + c.font + " " + Path("g.glyphs") + " " + c.text);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(Path("g.glyphs")));
        EXPECT_FALSE(fs::exists(Path("g.glyphs.part")));
    }
    // The same font and text with no fault must succeed, which shows that the refusals above came
    // from the faults and not from the command line or the folder.
    const ToolRun r =
        Exec(std::string(GLYPHBAKE) + " " + font + " " + Path("g.glyphs") + " " + good);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::exists(Path("g.glyphs")));
}

TEST_F(ToolErrors, VoiceTextIsSpokenNotRun) {
    const std::string marker = Path("pwned");
    // The spoken line holds three ways of making a shell run touch: $( ), backticks and a
    // semicolon. If the text were pasted into a shell command, the marker file would appear.
    const std::string lines = Write("lines.json", R"({"performers": {"p": {"espeak": {}, "fx": {}}},
        "lists": {"l": {"p": ["Hi $(touch )" + marker +
                                                      R"() `touch )" + marker + R"(`; touch )" +
                                                      marker + R"("]}}})");
    const ToolRun r = Exec(std::string(VOICEFX) + " " + lines + " " + dir_.string() + " " +
                           Path("frag.json") + " --espeak " + ESPEAK);
    // Odd punctuation is still a valid line, so the tool must succeed. The check for the audio
    // file matters as much as the one for the marker, because a tool that skipped the line would
    // leave no marker either.
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_TRUE(fs::exists(Path("p/l_0.ogg")));
}

}  // namespace
