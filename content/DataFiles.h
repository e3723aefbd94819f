#pragma once
// Readers of the game's own data files that check every entry as it is read: the theme table
// (data/themes.json) and the asset manifest (manifest.json). A hand-edited file or one left
// half-written must never stop the game, so what is wrong is reported (file, entry and field,
// once each) and the game goes on with the defaults for what was left out.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace content {

// Messages about one file, each naming the file, the entry and the field.
using Problems = std::vector<std::string>;

// The themes of the table `text` (`source` names the file in the messages), as a JSON array.
// Each theme keeps only the fields of the type and in the range the game uses: a field that is
// not is left out, so its default applies, and an unknown field is reported (a misspelt name
// would otherwise silently do nothing). A theme without a song number of the song table, or with
// one an earlier theme has, is left out. A text that is not a theme table at all gives null and
// one message.
nlohmann::json ReadThemeTable(std::string_view text, const std::string& source, Problems& problems);

// The entries of the asset manifest `text`, as a JSON array. An entry without a string "kind",
// "name" and "path", or whose path leaves the assets folder, is left out; an optional field of
// the wrong type is left out of its entry. A text that is not a manifest at all gives null and
// one message.
nlohmann::json ReadManifest(std::string_view text, const std::string& source, Problems& problems);

// Whether a path taken from a data file stays inside the assets folder: not empty, relative,
// with no ".." part and no NUL byte.
bool StaysInsideAssets(std::string_view path);

}  // namespace content
