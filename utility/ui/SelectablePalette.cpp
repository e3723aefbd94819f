/*
 * Writes one state's colours to the targets it is given: the shadow colour to both image and
 * effect, the other two to the gradient.
 */
#include "utility/ui/SelectablePalette.h"

namespace QuokilGames {

void SelectablePalette::ChangeColor(const PaletteSet& set, platform::ui::Image* shadowImage,
                                    platform::ui::Shadow* shadowComponent, Gradient* gradient) {
    using platform::ui::ColorEquals;
    if (shadowImage && !ColorEquals(shadowImage->color(), set.shadowColor))
        shadowImage->SetColor(set.shadowColor);
    if (shadowComponent && !ColorEquals(shadowComponent->effectColor(), set.shadowColor))
        shadowComponent->SetEffectColor(set.shadowColor);
    if (gradient) {
        // Compared separately, so a set differing only in color2 leaves Vertex1 unwritten.
        if (!ColorEquals(gradient->Vertex1(), set.color1)) gradient->SetVertex1(set.color1);
        if (!ColorEquals(gradient->Vertex2(), set.color2)) gradient->SetVertex2(set.color2);
    }
}

}  // namespace QuokilGames
