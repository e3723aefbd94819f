#pragma once
// The title's song selection. The scene composition registers the cover dots here.
#include <vector>

#include "game/PlatformTypes.h"

namespace game {

class SongSwitcher {
public:
    // Sprite renderers of the cover dots by song number 1..N-3; slot 0 stays empty.
    static inline std::vector<Ref<platform::SpriteRenderer>> dot;
};

}  // namespace game
