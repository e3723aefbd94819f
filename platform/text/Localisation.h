#pragma once
// The game's texts in the player's language, from a table with one row per key and one
// column per language (assets/text/localisation.csv):
//
//   key,en,fr,el
//   @name,English,Français,Ελληνικά       <- optional: each language's own name
//   @rtl,,,                               <- optional: "yes" marks a right-to-left column
//   Tap To Start,Tap To Start,Touchez pour jouer,Πάτα για να ξεκινήσεις
//   "Loading... ","Loading... ","Chargement... ","Φόρτωση... "
//
// Cells follow CSV quoting (a cell with a comma, a quote or a line break is quoted, quotes
// inside doubled); nothing is trimmed, so keys and texts keep their spaces. A row whose
// key starts with '#' is a comment. The table loads on first use.
//
// The language is the one asked for (--lang CODE), else the environment's locale (LC_ALL,
// LC_MESSAGES, LANG), else English. A text missing in that language falls back to English,
// then to the key itself; each missing key is reported once. Texts of right-to-left
// languages come back reversed for display, since the text renderer lays glyphs out left
// to right.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Localisation {
  public:
    static std::string Get(std::string_view key);
    static std::string Get(std::string_view key, bool fixRightToLeft);
    static bool HasKey(std::string_view key);
    // Every text of the current language (with the English standing in where it has none),
    // one after the other: the characters a screen of this language may show, for drawing
    // their glyphs ahead of need.
    static std::string AllTexts();

    // Accepts "fr", "fr-FR", "fr_FR.UTF-8"; a region falls back to its language. Returns
    // false (and keeps English) for a language the table lacks.
    static bool SetLanguage(std::string_view code);
    // Whether SetLanguage(code) would find texts, without choosing it or warning.
    static bool HasLanguage(std::string_view code);
    static const std::string& CurrentLanguage();
    static std::vector<std::string> Languages();
    static std::string LanguageName(std::string_view code);
    static bool IsRightToLeft(std::string_view code);

    // The language the environment's locale asks for, matched against the table, or "en".
    static std::string DetectLanguage();

    // Replaces the table. Returns "" on success, else what is wrong and on which line; a
    // failed load keeps the table that was there (none at start: texts are their keys).
    static std::string LoadTable(const std::string& path);
    static std::string LoadTableFromText(std::string_view csv,
                                         const std::string& sourceName = "table");

    // Reverses a right-to-left text for a left-to-right renderer, line by line, keeping
    // runs of Latin letters and digits in reading order and mirroring brackets.
    static std::string ReverseForDisplay(std::string_view text);

    // Forgets the table, the language and the warnings (tests).
    static void Reset();
};

}  // namespace platform
