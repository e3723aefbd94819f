#pragma once
// The colours of a control in one interaction state.
#include "platform/core/Math.h"

namespace QuokilGames {

struct PaletteSet {
    platform::Color shadowColor;
    platform::Color color1;
    platform::Color color2;
};

}  // namespace QuokilGames
