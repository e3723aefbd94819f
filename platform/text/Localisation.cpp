/*
 * Turns CSV text into a table of texts by key and language, then answers lookups from it, falling
 * back from the current language to English and then to the key itself. Loading runs ParseCsv and
 * then BuildTable, and only a table that passes both replaces the one in State, the object the
 * public methods share. A lookup loads the default table if none is in place, and those that need
 * a current language pick one from the environment unless one is already chosen. A column number
 * ties the parts together: State keeps the one for the current language, and it selects the text
 * in a row. For a right-to-left language Get can also put the text into display order.
 */
#include "platform/text/Localisation.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_map>

#include "platform/core/Assets.h"
#include "platform/core/Debug.h"

namespace platform {

namespace {

// The names, the rtl flags and the texts of a row all follow the order of codes, one entry each,
// so a column found by ColumnOf can index any of them. BuildTable keeps this true by refusing rows
// of another width.
struct Table {
    std::vector<std::string> codes;  // column order
    std::vector<std::string> names;
    std::vector<int> rtl;  // 1 yes, 0 no, -1 not said
    // An empty text counts as not translated, which sends Get on to English.
    std::unordered_map<std::string, std::vector<std::string>> rows;
};

// The language and its column must change together, and the column must be looked up again
// whenever the table is replaced, since another table may order its languages differently.
struct State {
    Table table;
    bool loaded = false;     // a table is in place
    bool attempted = false;  // the default table was tried
    // A failed load is tried again only when the path differs from this one, so a missing file is
    // not reopened and logged on every lookup.
    std::string attemptedPath;
    // Set by detection as well as by SetLanguage; from then on EnsureLanguage keeps the choice
    // until Reset.
    bool languageChosen = false;
    std::string language = "en";
    int column = -1;  // of `language`, -1 none
    // Holds a bare key for a text that is missing altogether, and language, newline, key for one
    // shown in English instead.
    std::set<std::string> warned;
};

// Built on the first call, so a lookup made while other static objects are still being initialised
// finds it ready.
State& S() {
    static State s;
    return s;
}

// Brings codes to one form for comparison: "pt_BR" and "PT-br" both become "pt-br". Only ASCII
// letters change, whatever the process locale is.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == '_') c = '-';
    }
    return out;
}

// ---------------------------------------------------------------- CSV

// Splits CSV text into records of cells; each record remembers the line it starts on.
struct Record {
    int line = 0;
    std::vector<std::string> cells;
};

// Returns an empty string on success, otherwise a message with source and line. After an error
// `out` may already hold earlier records, so the caller must drop it.
std::string ParseCsv(std::string_view text, const std::string& source, std::vector<Record>& out) {
    // A UTF-8 byte order mark left in place would become part of the first header cell, which
    // BuildTable would then not recognise as "key".
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    size_t i = 0;
    int line = 1;
    auto where = [&](int l) { return source + ":" + std::to_string(l) + ": "; };
    while (i < text.size()) {
        Record rec;
        rec.line = line;
        std::string cell;
        bool endOfRecord = false;
        while (!endOfRecord) {
            cell.clear();
            if (i < text.size() && text[i] == '"') {
                // Kept because an unclosed quote swallows the rest of the text, and `line` would
                // then point at the end instead of at the cell to mend.
                const int opened = line;
                ++i;
                bool closed = false;
                while (i < text.size()) {
                    char c = text[i++];
                    if (c == '"') {
                        // A doubled quote stands for one quote, so the cell "a ""b""" reads as a
                        // "b".
                        if (i < text.size() && text[i] == '"') {
                            cell += '"';
                            ++i;
                        } else {
                            closed = true;
                            break;
                        }
                    } else {
                        if (c == '\n') ++line;
                        cell += c;
                    }
                }
                if (!closed)
                    return where(opened) + "a quoted cell is never closed (a quote is missing)";
                // With CRLF line ends a carriage return sits between the closing quote and the
                // newline; the check below would reject it as stray text.
                if (i < text.size() && text[i] == '\r') ++i;
                if (i < text.size() && text[i] != ',' && text[i] != '\n')
                    return where(line) +
                           "text after the closing quote of a cell (quotes inside a cell are "
                           "doubled)";
            } else {
                while (i < text.size() && text[i] != ',' && text[i] != '\n') {
                    if (text[i] == '"')
                        return where(line) +
                               "a quote inside an unquoted cell (quote the whole cell and double "
                               "the quote)";
                    cell += text[i++];
                }
                // The same carriage return after an unquoted cell would otherwise end up in the
                // text of the last column.
                if (!cell.empty() && cell.back() == '\r') cell.pop_back();
            }
            rec.cells.push_back(cell);
            // Tested after the cell is stored, so a text that ends in a comma still gets its last,
            // empty cell: "k,x," gives three cells.
            if (i >= text.size()) {
                endOfRecord = true;
            } else if (text[i] == ',') {
                ++i;
            } else {  // '\n'
                ++i;
                ++line;
                endOfRecord = true;
            }
        }
        // An empty line parses as one empty cell. Dropping it here spares it the width check,
        // while its line still counts in later messages.
        const bool blank = rec.cells.size() == 1 && rec.cells[0].empty();
        if (!blank) out.push_back(std::move(rec));
    }
    return {};
}

// Refusing an empty code makes a trailing comma in the header an error instead of a language
// without a name.
bool ValidCode(const std::string& c) {
    if (c.empty()) return false;
    return std::all_of(c.begin(), c.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
               ch == '-' || ch == '_';
    });
}

// Stops at the first error and leaves `t` partly filled, so it must be given a table that is not
// yet in use.
std::string BuildTable(const std::vector<Record>& records, const std::string& source, Table& t) {
    auto where = [&](int l) { return source + ":" + std::to_string(l) + ": "; };
    if (records.empty()) return source + ": the table is empty";
    const Record& head = records.front();
    if (Lower(head.cells[0]) != "key")
        return where(head.line) +
               "the header must start with \"key\", then one language code per column";
    if (head.cells.size() < 2) return where(head.line) + "the header names no language";
    for (size_t c = 1; c < head.cells.size(); ++c) {
        const std::string& code = head.cells[c];
        if (!ValidCode(code)) return where(head.line) + "\"" + code + "\" is not a language code";
        // Compared through Lower because ColumnOf does the same: with "pt_BR" and "pt-br" side by
        // side, the second column could never be found.
        for (const std::string& seen : t.codes)
            if (Lower(seen) == Lower(code))
                return where(head.line) + "language \"" + code + "\" appears twice";
        t.codes.push_back(code);
    }
    const size_t width = head.cells.size();
    t.names.assign(t.codes.size(), {});
    t.rtl.assign(t.codes.size(), -1);
    std::unordered_map<std::string, int> firstLine;
    for (size_t r = 1; r < records.size(); ++r) {
        const Record& rec = records[r];
        const std::string& key = rec.cells[0];
        // Comment rows are skipped before the width check, so they may contain commas. The quoting
        // rules still apply to them, as ParseCsv has already run.
        if (!key.empty() && key[0] == '#') continue;
        if (rec.cells.size() != width)
            return where(rec.line) + std::to_string(rec.cells.size()) +
                   " cells where the header has " + std::to_string(width) +
                   " (a comma inside a text needs the cell in quotes)";
        if (key.empty()) return where(rec.line) + "a row without a key";
        std::vector<std::string> texts(rec.cells.begin() + 1, rec.cells.end());
        // Rows for "@name" and "@rtl" describe the languages. They never reach `rows`, so HasKey
        // does not find them, and repeating one is not a duplicate key: a later "@name" replaces
        // the earlier.
        if (key == "@name") {
            t.names = texts;
            continue;
        }
        // An empty cell leaves its flag at -1, and IsRightToLeft then decides from its built-in
        // list.
        if (key == "@rtl") {
            for (size_t c = 0; c < texts.size(); ++c) {
                const std::string v = Lower(texts[c]);
                if (v == "yes" || v == "true" || v == "1" || v == "rtl")
                    t.rtl[c] = 1;
                else if (v == "no" || v == "false" || v == "0" || v == "ltr")
                    t.rtl[c] = 0;
                else if (!v.empty())
                    return where(rec.line) + "@rtl takes yes or no, not \"" + texts[c] + "\"";
            }
            continue;
        }
        if (auto it = firstLine.find(key); it != firstLine.end())
            return where(rec.line) + "key \"" + key + "\" is already defined on line " +
                   std::to_string(it->second);
        firstLine[key] = rec.line;
        t.rows[key] = std::move(texts);
    }
    return {};
}

int ColumnOf(const Table& t, std::string_view code) {
    const std::string want = Lower(code);
    for (size_t c = 0; c < t.codes.size(); ++c)
        if (Lower(t.codes[c]) == want) return static_cast<int>(c);
    return -1;
}

// "fr_FR.UTF-8@euro" -> "fr-fr"; "" for the C locale.
std::string LocaleToCode(std::string_view locale) {
    std::string s(locale);
    if (auto at = s.find('@'); at != std::string::npos) s.resize(at);
    if (auto dot = s.find('.'); dot != std::string::npos) s.resize(dot);
    // Tested after the cuts above, so "C.UTF-8" counts as the C locale too.
    if (s == "C" || s == "POSIX") return {};
    return Lower(s);
}

// The table's column for a code, trying the full code and then its language alone.
int MatchColumn(const Table& t, std::string_view code) {
    int c = ColumnOf(t, code);
    if (c >= 0) return c;
    // The fallback works one way: "fr-CA" can use a column "fr", but "fr" does not find a column
    // "fr-CA".
    const std::string lower = Lower(code);
    if (auto dash = lower.find('-'); dash != std::string::npos)
        return ColumnOf(t, lower.substr(0, dash));
    return -1;
}

// A table put in place through LoadTableFromText counts as loaded, so the default file is not read
// over it.
void EnsureLoaded() {
    State& s = S();
    if (s.loaded) return;
    const std::string path = Assets::Path("text/localisation.csv");
    // A lookup made before the asset folder was known tries again once it is.
    if (s.attempted && path == s.attemptedPath) return;
    s.attempted = true;
    s.attemptedPath = path;
    if (std::string err = Localisation::LoadTable(path); !err.empty())
        Debug::LogError("Localisation: " + err + "; texts show their keys");
}

// The table comes first because detection picks among its codes. If it cannot be loaded, the
// language becomes "en" with column -1, and LoadTableFromText looks the column up once a table
// arrives.
void EnsureLanguage() {
    EnsureLoaded();
    State& s = S();
    if (s.languageChosen) return;
    s.languageChosen = true;
    s.language = Localisation::DetectLanguage();
    s.column = ColumnOf(s.table, s.language);
}

// True only the first time, since insert reports whether the entry was new.
bool WarnOnce(const std::string& what) {
    return S().warned.insert(what).second;
}

// ---------------------------------------------------------------- right to left

std::vector<char32_t> Decode(std::string_view s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The leading byte gives the sequence length; 0 marks a byte that cannot start one, such
        // as a continuation byte.
        int n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size()) {  // a stray byte passes through as U+FFFD
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Keeps the payload bits of the leading byte. For E2 82 AC, n is 3 and the mask 0x0F
        // leaves 0x2; the loop then makes 0x82 and finally 0x20AC.
        char32_t cp = n == 1 ? c : c & (0xFF >> (n + 1));
        bool ok = true;
        for (int k = 1; k < n; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 0x2) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Moves on by one byte, not by n, so a valid character right after the broken lead
            // byte is still decoded.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += n;
    }
    return out;
}

void Encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Letters of the left-to-right scripts the game's fonts carry, and digits.
bool IsLeftToRight(char32_t c) {
    // 0xD7 and 0xF7 are the multiplication and division signs, which sit among the accented Latin
    // letters without being letters.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x370 && c <= 0x3FF) ||
           (c >= 0x400 && c <= 0x52F);
}

// Spaces and punctuation that stay inside a left-to-right run when letters or digits
// stand on both sides ("Level 4", "12.5", "3/100").
bool JoinsRun(char32_t c) {
    return c == ' ' || c == '.' || c == ',' || c == ':' || c == '-' || c == '/' || c == '\'';
}

// Reversing a line swaps the places of a pair of brackets, so each must also change shape to keep
// enclosing its text.
char32_t Mirror(char32_t c) {
    switch (c) {
        case '(':
            return ')';
        case ')':
            return '(';
        case '[':
            return ']';
        case ']':
            return '[';
        case '{':
            return '}';
        case '}':
            return '{';
        case '<':
            return '>';
        case '>':
            return '<';
        default:
            return c;
    }
}

// Writes the items from last to first, each run still reading forwards. With H for a Hebrew
// letter, "(3/100) H" becomes "H (3/100)": the run 3/100 is kept whole and the brackets are
// mirrored.
std::string ReverseLine(const std::vector<char32_t>& cps) {
    // Items in logical order: a left-to-right run (kept as is) or one other character.
    std::vector<std::pair<size_t, size_t>> items;  // [begin, end)
    for (size_t i = 0; i < cps.size();) {
        if (!IsLeftToRight(cps[i])) {
            items.emplace_back(i, i + 1);
            ++i;
            continue;
        }
        size_t end = i + 1;
        // The end moves only on a letter or digit, so joining characters count only when one
        // follows. "Level 4: " gives the run "Level 4", and the colon and space become items of
        // their own.
        for (size_t j = end; j < cps.size(); ++j) {
            if (IsLeftToRight(cps[j])) {
                end = j + 1;
            } else if (!JoinsRun(cps[j])) {
                break;
            }
        }
        items.emplace_back(i, end);
        i = end;
    }
    std::string out;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const bool single = it->second - it->first == 1 && !IsLeftToRight(cps[it->first]);
        for (size_t k = it->first; k < it->second; ++k)
            Encode(single ? Mirror(cps[k]) : cps[k], out);
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------- public

std::string Localisation::ReverseForDisplay(std::string_view text) {
    // Each line is reversed by itself, which keeps the lines in their order from top to bottom.
    // Cutting at the newline byte cannot split a character, as UTF-8 never uses that byte inside a
    // longer sequence.
    std::string out;
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        out += ReverseLine(Decode(text.substr(
            start, nl == std::string_view::npos ? std::string_view::npos : nl - start)));
        if (nl == std::string_view::npos) break;
        out += '\n';
        start = nl + 1;
    }
    return out;
}

// The new table is built aside, so on any error the old table, language and warnings stay as they
// were.
std::string Localisation::LoadTableFromText(std::string_view csv, const std::string& sourceName) {
    std::vector<Record> records;
    if (std::string err = ParseCsv(csv, sourceName, records); !err.empty()) return err;
    Table t;
    if (std::string err = BuildTable(records, sourceName, t); !err.empty()) return err;
    State& s = S();
    s.table = std::move(t);
    s.loaded = true;
    s.attempted = true;
    s.warned.clear();
    // The old column means nothing in the new table. A language the new table lacks keeps its code
    // with column -1, so a later table can bring its texts back.
    if (s.languageChosen) {
        s.column = MatchColumn(s.table, s.language);
        if (s.column >= 0) s.language = s.table.codes[static_cast<size_t>(s.column)];
    }
    return {};
}

// Read in binary so that ParseCsv sees the line ends as stored; the path doubles as the source
// name in error messages.
std::string Localisation::LoadTable(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return path + ": cannot be read";
    std::stringstream ss;
    ss << in.rdbuf();
    return LoadTableFromText(ss.str(), path);
}

// Only returns a code, spelled as in the table; storing it is left to EnsureLanguage.
std::string Localisation::DetectLanguage() {
    EnsureLoaded();
    const Table& t = S().table;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;  // the first variable that is set decides, as for setlocale
        const std::string code = LocaleToCode(v);
        // The C locale means English at once: with LC_ALL=C, a LANG of fr_FR is not looked at.
        if (code.empty()) break;
        const int c = MatchColumn(t, code);
        if (c >= 0) return t.codes[static_cast<size_t>(c)];
        break;
    }
    const int en = ColumnOf(t, "en");
    return en >= 0 ? t.codes[static_cast<size_t>(en)] : "en";
}

// Uses the same matching as SetLanguage, so "fr-CA" is accepted when the table has only "fr".
bool Localisation::HasLanguage(std::string_view code) {
    EnsureLoaded();
    return MatchColumn(S().table, code) >= 0;
}

// Even a failed call counts as a choice, so detection does not later replace the English it falls
// back to.
bool Localisation::SetLanguage(std::string_view code) {
    EnsureLoaded();
    State& s = S();
    s.languageChosen = true;
    const int c = MatchColumn(s.table, code);
    if (c < 0) {
        std::string known;
        for (const std::string& k : s.table.codes) known += (known.empty() ? "" : ", ") + k;
        Debug::LogWarning("Localisation: no texts for language \"" + std::string(code) +
                          "\" (the table has " + (known.empty() ? std::string("none") : known) +
                          "); using English");
        s.language = "en";
        // Gives -1 when the table has no English either, and Get then returns keys.
        s.column = ColumnOf(s.table, "en");
        return false;
    }
    s.column = c;
    s.language = s.table.codes[static_cast<size_t>(c)];
    return true;
}

// The reference is to the shared state, so its text changes with a later SetLanguage, load or
// Reset; copy it to keep the old value.
const std::string& Localisation::CurrentLanguage() {
    EnsureLanguage();
    return S().language;
}

std::vector<std::string> Localisation::Languages() {
    EnsureLoaded();
    return S().table.codes;
}

// Needs the full code to match, unlike SetLanguage: with only "fr" in the table, "fr-CA" gives an
// empty name. A language without a "@name" text is shown by its code.
std::string Localisation::LanguageName(std::string_view code) {
    EnsureLoaded();
    const Table& t = S().table;
    const int c = ColumnOf(t, code);
    if (c < 0) return {};
    const std::string& n = t.names[static_cast<size_t>(c)];
    return n.empty() ? t.codes[static_cast<size_t>(c)] : n;
}

// A flag in the table wins. Without one, or for a code the table lacks, the language part alone is
// checked against the list, so "ar-EG" counts as "ar".
bool Localisation::IsRightToLeft(std::string_view code) {
    EnsureLoaded();
    const Table& t = S().table;
    const int c = ColumnOf(t, code);
    if (c >= 0 && t.rtl[static_cast<size_t>(c)] >= 0) return t.rtl[static_cast<size_t>(c)] == 1;
    std::string lang = Lower(code);
    if (auto dash = lang.find('-'); dash != std::string::npos) lang.resize(dash);
    static const char* kRightToLeft[] = {"ar", "he", "iw", "fa", "ur", "yi",
                                         "ps", "sd", "ug", "dv", "ckb"};
    return std::any_of(std::begin(kRightToLeft), std::end(kRightToLeft),
                       [&](const char* k) { return lang == k; });
}

// True also for a row whose texts are all empty, for which Get still returns the key.
bool Localisation::HasKey(std::string_view key) {
    EnsureLoaded();
    return S().table.rows.count(std::string(key)) > 0;
}

std::string Localisation::Get(std::string_view key) {
    return Get(key, true);
}

std::string Localisation::Get(std::string_view key, bool fixRightToLeft) {
    EnsureLanguage();
    State& s = S();
    const std::string k(key);
    auto row = s.table.rows.find(k);
    if (row != s.table.rows.end()) {
        if (s.column >= 0) {
            const std::string& text = row->second[static_cast<size_t>(s.column)];
            if (!text.empty())
                return fixRightToLeft && IsRightToLeft(s.language) ? ReverseForDisplay(text) : text;
        }
        const int en = ColumnOf(s.table, "en");
        if (en >= 0 && !row->second[static_cast<size_t>(en)].empty()) {
            // The language is part of the entry, so the same gap is reported once for each
            // language the player switches to.
            if (en != s.column && WarnOnce(s.language + "\n" + k))
                Debug::LogWarning("Localisation: \"" + k + "\" has no " + s.language +
                                  " text; showing the English");
            // English is returned unreversed even when the current language runs right to left.
            return row->second[static_cast<size_t>(en)];
        }
    }
    if (WarnOnce(k)) Debug::LogWarning("Localisation: no text for \"" + k + "\"; showing the key");
    return k;
}

// Joins one text per key, with the English fallback Get uses, in no fixed order and without
// separators. The texts keep their stored order of characters, not the reversed one.
std::string Localisation::AllTexts() {
    EnsureLanguage();
    State& s = S();
    const int en = ColumnOf(s.table, "en");
    std::string all;
    for (const auto& [key, texts] : s.table.rows) {
        if (s.column >= 0 && !texts[static_cast<size_t>(s.column)].empty())
            all += texts[static_cast<size_t>(s.column)];
        else if (en >= 0)
            all += texts[static_cast<size_t>(en)];
    }
    return all;
}

// Afterwards the next lookup loads the default table and detects the language afresh.
void Localisation::Reset() {
    S() = State{};
}

}  // namespace platform
