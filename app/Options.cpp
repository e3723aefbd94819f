/*
 * Turns the command line into an Options value in one left-to-right pass, then checks how the
 * options combine. Within the pass, two local lambdas fetch an option's value and step past it,
 * and numbers go through a strict parser that enforces a range. Rules between options wait until
 * the pass is over, so the order they were typed in does not matter. The first problem found ends
 * the parse with a message and an empty result, so a caller never receives half-filled options.
 */
#include "app/Options.h"

#include <charconv>

namespace app {

namespace {
// A window side, in pixels: from a thumbnail to what a GPU's largest texture holds.
constexpr long long kMinSide = 16, kMaxSide = 16384;

// A whole number of the whole text, from lo to hi (a number too large for 64 bits is out of
// range like any other).
bool ToInt(const std::string& s, long long lo, long long hi, long long& out) {
    // from_chars skips no leading space and takes no plus sign, and p == e refuses leftovers, so
    // "40" passes while "40x", " 40" and "" fail. A number that parses but lies outside lo to hi
    // has already been stored in out, so callers may use out only when this returns true.
    const char* b = s.data();
    const char* e = b + s.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && out >= lo && out <= hi;
}
// A value as an error message shows it: on one line, whatever bytes it holds.
std::string Shown(const std::string& v) {
    std::string out = v;
    // The cast matters where char is signed: bytes from 0x80 up would be negative, count as below
    // 0x20 and turn UTF-8 letters into question marks.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}
}  // namespace

// The defaults and limits quoted in this text are typed by hand, so a change to those in Options
// or in the parser needs the same change here.
const char* HelpText() {
    return "Usage: pulsehop [options]\n"
           "A one-touch arcade music game. Without options it opens a portrait window.\n"
           "\n"
           "Options:\n"
           "  --help                 show this text and exit\n"
           "  --version              show the version and exit\n"
           "  --headless             run without a window (offscreen, fixed frame step)\n"
           "  --no-render            with --headless: skip drawing entirely, for speed\n"
           "  --frames N             stop after N frames (headless default: 400)\n"
           "  --seed N               seed of the random source (headless default: 1)\n"
           "  --fps N                headless frame rate: each frame is 1/N s (default 40)\n"
           "  --size WxH             window size in pixels (default 540x960)\n"
           "  --fullscreen           start in full screen\n"
           "  --data-dir DIR         where saved progress lives\n"
           "                         (default $XDG_DATA_HOME/pulsehop)\n"
           "  --scene NAME|INDEX     start in this scene instead of the first\n"
           "  --stats FILE.json      write run figures (frames, timings, memory) at exit\n"
           "  --record FILE          write the run (settings, store, input by frame) to FILE\n"
           "  --replay FILE          play a recorded run back exactly, from the file alone\n"
           "  --watch FILE           play a recording back in a window (Escape ends it); a\n"
           "                         song's best run is shown from the run's start\n"
           "  --screenshot FILE.png  save the last frame drawn (also headless)\n"
           "  --audio-out FILE.wav   write the mixed sound of the whole run\n"
           "  --capture DIR          write every drawn frame as DIR/frame-NNNNNN.png (the\n"
           "                         frame's number), in a window or headless\n"
           "  --capture-every N      with --capture: only every Nth frame (default 1)\n"
           "  --lang CODE            language of the texts (default: from the locale)\n"
           "  --autoplay             a built-in player plays through the normal input\n"
           "  --song FILE            start a run on your own song (MP3, Ogg, FLAC, WAV or\n"
           "                         Opus), in the theme it is given\n"
           "  --music-dir DIR        list this folder's songs in \"My music\" too (repeatable)\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    // The first option seen that would alter a recorded run, held until the pass ends because
    // --replay or --watch may come after it.
    std::string runSetter;
    // captureEvery is 1 by default, so its value cannot tell whether the option was typed.
    bool captureEveryGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as it stands, even one starting with dashes: in "--scene --seed"
        // the scene becomes "--seed". Moving i here keeps the loop from reading the value as an
        // option, while a still names the option for messages.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        auto number = [&](long long lo, long long hi, long long& out) {
            std::string v;
            if (!value(v)) return false;
            if (!ToInt(v, lo, hi, out)) {
                error = "option " + a + " wants a whole number from " + std::to_string(lo) +
                        " to " + std::to_string(hi) + ", not '" + Shown(v) + "'";
                return false;
            }
            return true;
        };
        long long n = 0;
        std::string v;
        // What a recording decides; given beside --replay it would change the run played back.
        for (const char* f : {"--seed", "--fps", "--size", "--fullscreen", "--scene", "--lang",
                              "--song", "--autoplay"})
            if (a == f && runSetter.empty()) runSetter = a;
        // Asking for help or the version does not end the pass, so "--help --bogus" still fails on
        // the unknown option.
        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--version")
            o.version = true;
        else if (a == "--headless")
            o.headless = true;
        else if (a == "--no-render")
            o.noRender = true;
        else if (a == "--fullscreen")
            o.fullscreen = true;
        else if (a == "--frames") {
            // The upper limit stays below 2147483647, the largest 32-bit int, so the cast cannot
            // overflow.
            if (!number(0, 2000000000, n)) return std::nullopt;
            o.frames = static_cast<int>(n);
        } else if (a == "--seed") {
            // The parser works in signed 64-bit numbers, so the range ends at INT64_MAX although
            // the seed is unsigned.
            if (!number(0, INT64_MAX, n)) return std::nullopt;
            o.seed = static_cast<uint64_t>(n);
        } else if (a == "--fps") {
            if (!number(1, 1000, n)) return std::nullopt;
            o.fps = static_cast<int>(n);
        } else if (a == "--size") {
            if (!value(v)) return std::nullopt;
            size_t x = v.find('x');
            long long w = 0, h = 0;
            // Digits are checked before range so that each mistake gets its own message: "x960",
            // "-540x960" and "540x960x2" have the wrong form, while "8x960" has the right form but
            // a width below 16.
            auto digits = [](const std::string& t) {
                return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
            };
            if (x == std::string::npos || !digits(v.substr(0, x)) || !digits(v.substr(x + 1))) {
                error =
                    "option --size wants WIDTHxHEIGHT, for example 540x960, not '" + Shown(v) + "'";
                return std::nullopt;
            }
            if (!ToInt(v.substr(0, x), kMinSide, kMaxSide, w) ||
                !ToInt(v.substr(x + 1), kMinSide, kMaxSide, h)) {
                error = "option --size wants a width and a height from " +
                        std::to_string(kMinSide) + " to " + std::to_string(kMaxSide) +
                        " pixels, not '" + Shown(v) + "'";
                return std::nullopt;
            }
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
            o.sizeGiven = true;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
        } else if (a == "--scene") {
            if (!value(o.scene)) return std::nullopt;
        } else if (a == "--stats") {
            if (!value(o.statsPath)) return std::nullopt;
        } else if (a == "--record") {
            if (!value(o.recordPath)) return std::nullopt;
        } else if (a == "--replay") {
            if (!value(o.replayPath)) return std::nullopt;
        } else if (a == "--watch") {
            if (!value(o.watchPath)) return std::nullopt;
        } else if (a == "--screenshot") {
            if (!value(o.screenshotPath)) return std::nullopt;
        } else if (a == "--audio-out") {
            if (!value(o.audioOutPath)) return std::nullopt;
        } else if (a == "--capture") {
            if (!value(o.captureDir)) return std::nullopt;
        } else if (a == "--capture-every") {
            if (!number(1, 1000000, n)) return std::nullopt;
            o.captureEvery = static_cast<int>(n);
            captureEveryGiven = true;
        } else if (a == "--lang") {
            if (!value(o.lang)) return std::nullopt;
        } else if (a == "--autoplay")
            o.autoplay = true;
        else if (a == "--song") {
            if (!value(o.songPath)) return std::nullopt;
        } else if (a == "--music-dir") {
            if (!value(v)) return std::nullopt;
            // Repeats add up in the order given, whereas a repeated single-value option keeps its
            // last value.
            o.musicDirs.push_back(v);
        } else {
            error = "unknown option '" + Shown(a) + "' (see --help)";
            return std::nullopt;
        }
    }
    // These checks go by whether a path is empty, so an option given an empty value counts as left
    // out.
    if (!o.screenshotPath.empty() && o.noRender) {
        error = "--screenshot needs drawing: leave out --no-render";
        return std::nullopt;
    }
    if (!o.captureDir.empty() && o.noRender) {
        error = "--capture needs drawing: leave out --no-render";
        return std::nullopt;
    }
    if (captureEveryGiven && o.captureDir.empty()) {
        error = "--capture-every needs --capture DIR";
        return std::nullopt;
    }
    if (!o.watchPath.empty() && !o.replayPath.empty()) {
        error = "--watch and --replay cannot be used together";
        return std::nullopt;
    }
    if (!o.watchPath.empty() && !o.recordPath.empty()) {
        error = "--record and --watch cannot be used together";
        return std::nullopt;
    }
    if (!o.recordPath.empty() && !o.replayPath.empty()) {
        error = "--record and --replay cannot be used together";
        return std::nullopt;
    }
    // With "--seed 5 --replay run.rec" the message names --replay and says to leave out --seed.
    // The two playback options have already been refused together, so an empty replayPath here
    // means --watch was the one given.
    if ((!o.replayPath.empty() || !o.watchPath.empty()) && !runSetter.empty()) {
        error = std::string(o.replayPath.empty() ? "--watch" : "--replay") +
                " plays the run as it was recorded: leave out " + runSetter;
        return std::nullopt;
    }
    // --watch does not lift this rule: it plays in a window, so it is refused with --no-render
    // unless --headless is there too.
    if (o.noRender && !o.headless && o.replayPath.empty()) {
        error = "--no-render only works with --headless or --replay";
        return std::nullopt;
    }
    return o;
}

}  // namespace app
