#pragma once
// Pieces that more than one scene builds: a song's theme and the start-up helper of scenes
// that can be opened directly.
#include <nlohmann/json.hpp>

#include "platform/core/Component.h"

namespace platform {
class GameObject;
}

namespace content {

// The theme table's entry of song 1..9 (an empty object when it has none).
const nlohmann::json& ThemeData(int song);

// Song `song`'s theme object, with its decorations; the decoration the run takes to itself
// (ThemeManager::childToGameController) is a separate root object.
platform::GameObject* BuildTheme(int song, const nlohmann::json& theme);

// A scene opened directly (no boot before it) still needs the shared controllers awake and
// their per-frame work running, as the boot sequence would leave them.
class DirectStart : public platform::Component {
public:
    void Awake() override;
};

}  // namespace content
