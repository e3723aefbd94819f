/*
 * Looks up sprites by index; random picks pass through the same bounds check.
 */
#include "utility/core/SpriteList.h"

#include "platform/core/Random.h"

namespace QuokilGames {

platform::Sprite* SpriteList::Get(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return spriteList[static_cast<size_t>(index)];
}

platform::Sprite* SpriteList::GetRandom() const {
    // With Count() at 0 Get rejects every index, so an empty list gives null.
    return Get(platform::Random::Range(0, Count()));
}

}  // namespace QuokilGames
