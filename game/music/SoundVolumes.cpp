/*
 * Keeps the volumes and the audio offset in PlayerPrefs and passes them on to the mixer groups and
 * the audio system. Both setters clamp, store and then call Apply, which reads everything back
 * through the getters, so no copy is held here. Apply skips a player that does not exist, which is
 * why each player calls it on waking.
 */
#include "game/music/SoundVolumes.h"

#include <algorithm>

#include "game/music/Music.h"
#include "game/music/Sfx.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/store/PlayerPrefs.h"

namespace game {

using namespace platform;

namespace {
// The enum's order must match kKeys, since the kind is used as the index.
const char* Key(SoundVolumes::Kind kind) {
    return SoundVolumes::kKeys[static_cast<size_t>(kind)];
}
void Level(AudioMixerGroup* group, int percent) {
    if (group && group->audioMixer())
        group->audioMixer()->SetGroupLevel(group, SoundVolumes::Gain(percent));
}
}  // namespace

int SoundVolumes::Get(Kind kind) {
    const int v = PlayerPrefs::GetInt(Key(kind), kDefault);
    // An out-of-range value falls back to the default, not to the nearest bound: a stored -5 reads
    // as 100, not 0.
    return v >= 0 && v <= 100 ? v : kDefault;
}

void SoundVolumes::Set(Kind kind, int percent) {
    PlayerPrefs::SetInt(Key(kind), std::clamp(percent, 0, 100));
    Apply();
}

float SoundVolumes::Gain(int percent) {
    const float f = static_cast<float>(std::clamp(percent, 0, 100)) / 100.0f;
    // For 50 percent, f is 0.5 and the gain 0.25.
    return f * f;
}

int SoundVolumes::AudioOffsetMs() {
    const int v = PlayerPrefs::GetInt(kOffsetKey, 0);
    return v >= -kMaxOffsetMs && v <= kMaxOffsetMs ? v : 0;
}

void SoundVolumes::SetAudioOffsetMs(int ms) {
    PlayerPrefs::SetInt(kOffsetKey, std::clamp(ms, -kMaxOffsetMs, kMaxOffsetMs));
    Apply();
}

void SoundVolumes::Apply() {
    AudioSystem::SetVisualOffsetMs(AudioOffsetMs());
    if (Music* m = Music::player; m && m->audioSoruce)
        Level(m->audioSoruce->outputAudioMixerGroup.get(), Get(Kind::Music));
    if (Sfx* s = Sfx::player) {
        Level(s->sfxMixGroup.get(), Get(Kind::Effects));
        Level(s->voiceMixGroup.get(), Get(Kind::Voice));
    }
}

}  // namespace game
