#pragma once
// Pieces that more than one scene builds: a song's theme, and the registration of a scene
// table row with its builder.
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "game/general/SceneTable.h"
#include "platform/core/Component.h"
#include "platform/core/SceneManager.h"

namespace platform {
class GameObject;
}

namespace content {

// Registers a scene of the scene table under its name and build index.
inline bool RegisterScene(const game::SceneRow& scene, platform::SceneManager::Builder builder) {
    return platform::SceneManager::Register(std::string(scene.name), scene.buildIndex,
                                            std::move(builder));
}

// The holder of the shared objects. The first one builds them, which takes every effect and
// voice: the whole set goes to the clip loaders first, so they decode side by side with the
// ones taken here instead of one after another on this thread.
void MakeHolder();

// Makes `go` the scene's main camera: orthographic at the playfield's resting view, black
// behind, blind to the UI layer, fitted to the screen's box and able to shake. The caller adds
// the bloom it wants.
void MakeMainCamera(platform::GameObject& go);

// The theme table's entry of song 1..kSongCount (an empty object when it has none).
const nlohmann::json& ThemeData(int song);

// Song `song`'s theme object, with its decorations; the decoration the run takes to itself
// (ThemeManager::childToGameController) is a separate root object.
platform::GameObject* BuildTheme(int song, const nlohmann::json& theme);

}  // namespace content
