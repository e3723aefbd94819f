#pragma once
// The little input scripts xdrive plays: one command a line, read fully before anything is sent
// so that a typo near the end is reported before a run has started.
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace xdrive {

struct Command {
    enum class Kind { Wait, Move, Down, Up, Tap, Key, Press, Shot, Focus };
    Kind kind = Kind::Wait;
    int line = 0;      // 1-based line in the script, for messages while running
    int x = 0, y = 0;  // move, focus: root window coordinates
    int ms = 0;        // wait, press: milliseconds
    std::string name;  // key, press: keysym name; shot: file
    unsigned long keysym = 0;
    bool pressed = false;  // key: down or up
};

// Reads the whole script. On a bad line, returns nothing and sets error to "line N: ...".
std::optional<std::vector<Command>> ParseScript(std::istream& in, std::string& error);

const char* ScriptHelp();

}  // namespace xdrive
