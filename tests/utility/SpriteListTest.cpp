/*
 * Checks that SpriteList gives null for an empty list or an index outside it, and that random
 * picks reach both entries.
 */
#include <gtest/gtest.h>

#include "platform/render/Sprite.h"
#include "utility/core/SpriteList.h"

namespace {

using QuokilGames::SpriteList;

TEST(SpriteListTest, OutOfRangeAndEmptyGiveNone) {
    SpriteList empty;
    EXPECT_EQ(empty.GetRandom(), nullptr);
    SpriteList list;
    list.spriteList = {platform::Sprites::WhiteSquare(), platform::Sprites::SoftCircle()};
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Get(-1), nullptr);
    EXPECT_EQ(list.Get(2), nullptr);
    EXPECT_EQ(list.Get(1), platform::Sprites::SoftCircle());
    bool seen[2] = {false, false};
    // The comparison picks the slot: 1 for the second sprite, 0 for anything else.
    for (int i = 0; i < 200; ++i) seen[list.GetRandom() == list.Get(1)] = true;
    EXPECT_TRUE(seen[0] && seen[1]);
}

}  // namespace
