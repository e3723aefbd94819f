#pragma once
// The boot chain ("Loading", "Logo") and the credits scene ("Credits"), and the credits
// screen of the UI template.
#include <string>
#include <vector>

#include "game/boot/CreditsText.h"

namespace platform {
class Transform;
}

namespace content {

// Builds the UI template's Credits screen (page 0: the back button) under the UI camera's
// root. The template calls it with its other screens.
void BuildCreditsScreen(platform::Transform* uiRoot);

// One laid-out entry of a credits page, as read from data/credits.json.
struct CreditsItem {
    std::string style;  // "title", "heading", "line", "small", "hint", "gap", "icon", "songs"
    game::CreditsLine line;
    bool colorGiven = false;  // the data named a colour mode; otherwise the style's is used
    std::string art;          // "icon": the sprite
    float height = 0.0f;      // "icon": its height in world units
};

struct CreditsPages {
    std::vector<std::vector<CreditsItem>> pages;
};

// Reads the credits pages from JSON text. Bad entries are skipped with a warning naming them;
// an address that is not http or https is dropped (the line stays, opening nothing). Throws
// std::runtime_error when the text is not a credits file at all.
// `source` names the file in the warnings.
CreditsPages ParseCredits(const std::string& json, const std::string& source = "credits.json");

// The credits pages of data/credits.json, or a plain pair of pages (title and songs) when the
// file is missing or damaged (reported once in the log).
const CreditsPages& LoadCredits();

}  // namespace content
