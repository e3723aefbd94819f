/*
 * Polls the stored percent and rewrites the text only when the number changes.
 */
#include "game/menu/VolumeReadout.h"

#include "platform/render/TextMesh.h"
#include "platform/text/Localisation.h"

namespace game {

using namespace platform;

std::string VolumeReadout::Format(int percent) {
    std::string format = Localisation::Get("Menu.VolumePercent");
    const std::string number = std::to_string(percent);
    if (const size_t at = format.find("{0}"); at != std::string::npos)
        return format.replace(at, 3, number);
    return number + "%";  // a table without the row
}

void VolumeReadout::Update() {
    const int v = SoundVolumes::Get(kind);
    // Get never returns the initial -1, so the first frame with a text writes it; without one
    // shown_ stays as it was and the next frame tries again.
    if (v == shown_ || !text) return;
    shown_ = v;
    text->text = Format(v);
}

}  // namespace game
