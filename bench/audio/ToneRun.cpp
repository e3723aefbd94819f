// A headless run of the audio pipeline with known tones, for looking at the output with sox:
//   audio_tone_run out.wav
//   0-2 s  1 kHz at half scale through the "Music" group
//   2-3 s  the same source at pitch 0.5: 500 Hz
//   3-4 s  plus 3 kHz at quarter scale through "Sfx"
//   4-5 s  the mixer's "Mute" snapshot silences "Music": 3 kHz alone
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

using namespace platform;

namespace {
std::shared_ptr<AudioClip> Tone(double hz, double amp) {
    std::vector<float> s(48000 * 2);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = float(amp * std::sin(2 * std::numbers::pi * hz * i / 48000));
    return AudioClip::Create("tone", s, 1, 48000);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.wav\n", argv[0]);
        return 2;
    }
    AudioConfig config;
    config.wavOut = argv[1];
    AudioSystem::Start(config);
    auto mixer = AudioMixer::CreateDefault();
    mixer->AddSnapshot("Mute")->SetFloat("Music", -80.0f);

    auto* music = GameObject::Create("Music")->AddComponent<AudioSource>();
    music->SetClip(Tone(1000, 0.5));
    music->loop = true;
    music->outputAudioMixerGroup = mixer->FindMatchingGroups("Music").at(0);
    music->Play();
    auto* sfx = GameObject::Create("Sfx")->AddComponent<AudioSource>();
    sfx->SetClip(Tone(3000, 0.25));
    sfx->loop = true;
    sfx->outputAudioMixerGroup = mixer->FindMatchingGroups("Sfx").at(0);

    Engine& engine = Engine::Instance();
    for (int frame = 0; frame < 200; ++frame) {  // 5 s at 40 frames per second
        if (frame == 80) music->pitch = 0.5f;
        if (frame == 120) sfx->Play();
        if (frame == 160) mixer->FindSnapshot("Mute")->TransitionTo(0.0f);
        engine.Step(1.0 / 40.0);
    }
    std::printf("rendered %lld frames on the %s device\n",
                static_cast<long long>(AudioSystem::framesRendered()),
                AudioSystem::deviceName().c_str());
    AudioSystem::Stop();
    return 0;
}
