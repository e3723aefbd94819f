/*
 * Adds the signed step to the stored percent; Set clamps, so 100 + 10 stays 100.
 */
#include "game/menu/VolumeButton.h"

#include "platform/render/TextMesh.h"
#include "platform/text/Localisation.h"

namespace game {

using namespace platform;

void VolumeButton::Released() {
    SoundVolumes::Set(kind, SoundVolumes::Get(kind) + step);
}

}  // namespace game
