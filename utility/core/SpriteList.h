#pragma once
// SpriteList: an authored list of sprites (frames, variants) to pick from by index or at random.
#include <vector>

#include "platform/render/Sprite.h"

namespace QuokilGames {

struct SpriteList {
    std::vector<platform::Sprite*> spriteList;

    int Count() const { return static_cast<int>(spriteList.size()); }
    // The sprite at `index`, or null outside 0..Count-1.
    platform::Sprite* Get(int index) const;
    // A uniformly drawn entry, or null for an empty list.
    platform::Sprite* GetRandom() const;
};

}  // namespace QuokilGames
