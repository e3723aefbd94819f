#pragma once
// The identity of an object template as the pools key it: the same number for the template
// and for every object made from it.
#include "platform/core/Resources.h"

namespace QuokilGames {

int PoolKeyOf(const platform::Prefab* objectTemplate);
// The template a key was given to, or null.
const platform::Prefab* TemplateOfPoolKey(int key);

}  // namespace QuokilGames
