/*
 * Turns script text into a list of commands, or into one error message for the first bad line.
 * Each line loses its comment, is split at white space and goes to the branch for its first word,
 * which checks the word count before the values. Key names become keysyms here, which needs no
 * display connection; the step to key codes is left to the code that runs the commands. The help
 * text and the parser are separate, so a new command has to be added to both.
 */
#include "tools/xdrive/Script.h"

#include <X11/Xlib.h>

#include <charconv>
#include <sstream>

namespace xdrive {

namespace {

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream s(line);
    for (std::string w; s >> w;) words.push_back(w);
    return words;
}

// The whole word must be a number in lo..hi: "12ms" fails because parsing stops before the end,
// and a value too big for int fails through ec. out may be written even when the result is false
// ("12ms" leaves 12), so it counts only after true.
bool ToInt(const std::string& s, int lo, int hi, int& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && out >= lo && out <= hi;
}

// Ten minutes, 600000 ms.
constexpr int kMaxMs = 10 * 60 * 1000;
// The largest signed 16-bit value, the width of a coordinate in the X protocol.
constexpr int kMaxCoord = 32767;

}  // namespace

const char* ScriptHelp() {
    return "Script commands, one a line (text from a # on is a comment):\n"
           "  wait MS             sleep MS milliseconds\n"
           "  move X Y            put the pointer at X,Y (root window coordinates)\n"
           "  down | up           press | release the left mouse button\n"
           "  tap                 down, about 60 ms, up\n"
           "  key NAME down|up    press or release a key by keysym name (space, Escape, z, ...)\n"
           "  press NAME MS       key down, MS milliseconds, key up\n"
           "  focus X Y           give the keyboard focus to the window at X,Y, as a window\n"
           "                      manager would on a click (the root window where none is)\n"
           "  shot FILE.png       save the whole root window as a PNG\n";
}

std::optional<std::vector<Command>> ParseScript(std::istream& in, std::string& error) {
    std::vector<Command> out;
    std::string text;
    int lineNo = 0;
    while (std::getline(in, text)) {
        ++lineNo;
        // The cut is made at the first # even inside a word, so "shot a#1.png" is read as "shot
        // a".
        if (size_t hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        std::vector<std::string> w = Words(text);
        // Blank and comment-only lines are skipped after being counted, so reported numbers match
        // the script as an editor shows it.
        if (w.empty()) continue;
        // Returns nullopt so that a branch can set the message and leave ParseScript in one
        // statement.
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return std::nullopt;
        };
        // n includes the command word itself: "move X Y" is 3.
        auto arity = [&](size_t n, const char* usage) {
            if (w.size() == n) return true;
            error = "line " + std::to_string(lineNo) + ": expected '" + usage + "'";
            return false;
        };
        // Names are case-sensitive. The parameter out hides the command list of the same name.
        auto keysym = [&](const std::string& name, unsigned long& out) {
            KeySym k = XStringToKeysym(name.c_str());
            if (k == NoSymbol) {
                error = "line " + std::to_string(lineNo) + ": unknown key name '" + name +
                        "' (keysym names such as space, Escape, Return, z)";
                return false;
            }
            out = k;
            return true;
        };
        Command c;
        c.line = lineNo;
        const std::string& op = w[0];
        if (op == "wait") {
            // The count has to be checked first in each branch, since w[1] and w[2] exist only
            // once it has passed.
            if (!arity(2, "wait MS")) return std::nullopt;
            if (!ToInt(w[1], 0, kMaxMs, c.ms))
                return fail("wait wants milliseconds from 0 to " + std::to_string(kMaxMs) +
                            ", not '" + w[1] + "'");
            c.kind = Command::Kind::Wait;
        } else if (op == "move" || op == "focus") {
            if (!arity(3, op == "move" ? "move X Y" : "focus X Y")) return std::nullopt;
            if (!ToInt(w[1], 0, kMaxCoord, c.x) || !ToInt(w[2], 0, kMaxCoord, c.y))
                return fail(op + " wants two whole numbers from 0 to " + std::to_string(kMaxCoord) +
                            ", not '" + w[1] + " " + w[2] + "'");
            c.kind = op == "move" ? Command::Kind::Move : Command::Kind::Focus;
        } else if (op == "down" || op == "up" || op == "tap") {
            if (!arity(1, op.c_str())) return std::nullopt;
            c.kind = op == "down" ? Command::Kind::Down
                     : op == "up" ? Command::Kind::Up
                                  : Command::Kind::Tap;
        } else if (op == "key") {
            if (!arity(3, "key NAME down|up")) return std::nullopt;
            if (w[2] != "down" && w[2] != "up")
                return fail("key wants down or up after the name, not '" + w[2] + "'");
            if (!keysym(w[1], c.keysym)) return std::nullopt;
            c.kind = Command::Kind::Key;
            c.name = w[1];
            c.pressed = w[2] == "down";
        } else if (op == "press") {
            if (!arity(3, "press NAME MS")) return std::nullopt;
            if (!keysym(w[1], c.keysym)) return std::nullopt;
            if (!ToInt(w[2], 0, kMaxMs, c.ms))
                return fail("press wants milliseconds from 0 to " + std::to_string(kMaxMs) +
                            ", not '" + w[2] + "'");
            c.kind = Command::Kind::Press;
            c.name = w[1];
        } else if (op == "shot") {
            if (!arity(2, "shot FILE.png")) return std::nullopt;
            c.kind = Command::Kind::Shot;
            c.name = w[1];
        } else {
            return fail("unknown command '" + op + "' (see --help)");
        }
        out.push_back(std::move(c));
    }
    // getline stops the loop both at the end of input and on a read error; bad() tells them apart,
    // so a half-read script is not returned as complete.
    if (in.bad()) {
        error = "could not read the script";
        return std::nullopt;
    }
    // A script without commands is a success with an empty list, not nullopt.
    return out;
}

}  // namespace xdrive
