/*
 * Hands its whole object, children included, to DontDestroyOnLoad once Start runs.
 */
#include "game/gameplay/Internal.h"

#include "platform/core/Engine.h"

namespace game {

void Internal::Start() {
    DontDestroyOnLoad(gameObject());
}

}  // namespace game
