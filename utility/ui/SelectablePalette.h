#pragma once
// SelectablePalette: an authored set of a control's colours per interaction state. Highlighted,
// pressed and selected colours are the normal ones plus an offset, added channel by channel
// without clamping (vertex colours are clamped when written).
#include "platform/core/Math.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shadow.h"
#include "utility/ui/Gradient.h"
#include "utility/ui/PaletteSet.h"

namespace QuokilGames {

struct SelectablePalette {
    platform::Color normalColorV1 = platform::Color::white();
    platform::Color normalColorV2 = platform::Color::white();
    platform::Color disabledColorV1 = platform::Color::gray();
    platform::Color disabledColorV2 = platform::Color::gray();
    platform::Color shadowNormalColor = platform::Color::black();
    platform::Color shadowDisabledColor = platform::Color::black();
    platform::Color addHighlightedColor{0.05f, 0.05f, 0.05f, 0.0f};
    platform::Color addPressedColor{0.1f, 0.1f, 0.1f, 0.0f};

    platform::Color highlightedColorV1() const { return normalColorV1 + addHighlightedColor; }
    platform::Color highlightedColorV2() const { return normalColorV2 + addHighlightedColor; }
    platform::Color pressedColorV1() const { return normalColorV1 + addPressedColor; }
    platform::Color pressedColorV2() const { return normalColorV2 + addPressedColor; }
    // Selected looks like highlighted.
    platform::Color selectedColorV1() const { return normalColorV1 + addHighlightedColor; }
    platform::Color selectedColorV2() const { return normalColorV2 + addHighlightedColor; }
    platform::Color shadowHighlightedColor() const {
        return shadowNormalColor + addHighlightedColor;
    }
    platform::Color shadowPressedColor() const { return shadowNormalColor + addPressedColor; }
    platform::Color shadowSelectedColor() const { return shadowNormalColor + addHighlightedColor; }

    PaletteSet GetNormalColor() const { return {shadowNormalColor, normalColorV1, normalColorV2}; }
    PaletteSet GetHighlightedColor() const {
        return {shadowHighlightedColor(), highlightedColorV1(), highlightedColorV2()};
    }
    PaletteSet GetPressedColor() const {
        return {shadowPressedColor(), pressedColorV1(), pressedColorV2()};
    }
    PaletteSet GetSelectedColor() const {
        return {shadowSelectedColor(), selectedColorV1(), selectedColorV2()};
    }
    PaletteSet GetDisabledColor() const {
        return {shadowDisabledColor, disabledColorV1, disabledColorV2};
    }

    // Applies a set to whichever targets are present, each only when its colour differs (so an
    // unchanged state marks nothing for rebuilding).
    static void ChangeColor(const PaletteSet& paletteSet, platform::ui::Image* shadowImage,
                            platform::ui::Shadow* shadowComponent, Gradient* mainGradientComponent);
};

}  // namespace QuokilGames
