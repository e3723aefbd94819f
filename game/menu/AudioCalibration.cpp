#include "game/menu/AudioCalibration.h"

#include <algorithm>
#include <cmath>

#include "game/music/Music.h"
#include "game/music/SoundVolumes.h"
#include "game/ui/UIManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/text/Localisation.h"

namespace game {

using namespace platform;

namespace {
// A text of the table with {0}, {1} replaced.
std::string Fill(const char* key, const std::vector<std::string>& values) {
    std::string s = Localisation::Get(key);
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string mark = "{" + std::to_string(i) + "}";
        if (const size_t at = s.find(mark); at != std::string::npos)
            s.replace(at, mark.size(), values[i]);
    }
    return s;
}
std::string Signed(int ms) {
    return (ms > 0 ? "+" : "") + std::to_string(ms);
}
double Quantile(const std::vector<double>& sorted, double q) {
    const double at = q * static_cast<double>(sorted.size() - 1);
    const size_t lo = static_cast<size_t>(std::floor(at));
    const size_t hi = std::min(lo + 1, sorted.size() - 1);
    return sorted[lo] + (sorted[hi] - sorted[lo]) * (at - static_cast<double>(lo));
}
}  // namespace

AudioCalibration::Take AudioCalibration::Judge(std::vector<double> offsetsMs) {
    Take t;
    if (offsetsMs.empty()) return t;
    std::sort(offsetsMs.begin(), offsetsMs.end());
    t.medianMs = Quantile(offsetsMs, 0.5);
    t.spreadMs = Quantile(offsetsMs, 0.75) - Quantile(offsetsMs, 0.25);
    t.even = t.spreadMs <= kMaxSpreadMs;
    return t;
}

Clip AudioCalibration::MakeClick() {
    constexpr int kRate = 48000;
    std::vector<float> s(static_cast<size_t>(kRate * kBeat), 0.0f);
    // A 2 kHz tone dying away within 4 ms: a sharp, clear onset that is easy to tap to.
    for (int i = 0; i < kRate * 4 / 1000; ++i) {
        const double t = static_cast<double>(i) / kRate;
        s[static_cast<size_t>(i)] = static_cast<float>(
            0.5 * std::sin(2.0 * 3.14159265358979 * 2000.0 * t) * std::exp(-t / 0.0012));
    }
    return AudioClip::Create("calibration click", s, 1, kRate);
}

void AudioCalibration::Awake() {
    instance = this;
    if (!source) {
        source = gameObject()->AddComponent<AudioSource>();
        source->playOnAwake = false;
    }
    source->loop = true;
    if (!source->clip()) source->SetClip(MakeClick());
}

void AudioCalibration::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void AudioCalibration::OnEnable() {
    // Pages are built awake and put away at once: only a visit makes a sound.
    visiting_ = UIManager::currentState == UIType::Title && UIManager::currentLayer == kLayer;
    if (!visiting_) return;
    // A visit starts a fresh take on a fresh click; the music stays quiet so only the click
    // is there to tap to.
    offsets_.clear();
    taken_ = saved_ = false;
    start_ = Time::unscaledTimeAsDouble;
    if (source) source->Play();
    if (Music* m = Music::player; m && m->audioSoruce) m->audioSoruce->mute = true;
    Show();
}

void AudioCalibration::OnDisable() {
    if (!visiting_) return;
    visiting_ = false;
    if (source) source->Stop();
    if (Music* m = Music::player) m->RereshMuteState();
}

void AudioCalibration::Tap(double seconds) {
    if (!visiting_) return;
    const double since = seconds - start_;
    if (since < -kBeat / 2) return;  // before the first click could be meant
    if (taken_) {                    // the next take
        offsets_.clear();
        taken_ = saved_ = false;
    }
    // Against the nearest click, so a tap a little early counts as early, not as very late.
    double phase = std::fmod(since, kBeat);
    if (phase < 0) phase += kBeat;
    if (phase > kBeat / 2) phase -= kBeat;
    offsets_.push_back(phase * 1000.0);
    if (static_cast<int>(offsets_.size()) == kTaps) {
        take_ = Judge(offsets_);
        taken_ = true;
        // What the engine already knows of the output's lateness is not the player's to add.
        toSave_ = static_cast<int>(std::lround(take_.medianMs - AudioSystem::latencyMs()));
    }
    Show();
}

bool AudioCalibration::Save() {
    if (!hasEvenTake()) return false;
    SoundVolumes::SetAudioOffsetMs(toSave_);
    saved_ = true;
    Show();
    return true;
}

void AudioCalibration::Show() {
    if (progress) {
        if (!taken_) {
            progress->text =
                Fill("Calib.Progress", {std::to_string(offsets_.size()), std::to_string(kTaps)});
        } else {
            progress->text = Localisation::Get(take_.even ? "Calib.Even" : "Calib.TooUneven");
        }
    }
    if (result) {
        if (saved_) {
            result->text = Fill("Calib.Saved", {Signed(SoundVolumes::AudioOffsetMs())});
        } else if (taken_) {
            result->text = Fill("Calib.Result",
                                {Signed(static_cast<int>(std::lround(take_.medianMs))),
                                 std::to_string(static_cast<int>(std::lround(take_.spreadMs)))});
        } else {
            result->text = Fill("Calib.Current", {Signed(SoundVolumes::AudioOffsetMs())});
        }
    }
    if (saveIcon) saveIcon->color.a = hasEvenTake() && !saved_ ? 1.0f : 0.3f;
}

void AudioCalibration::Update() {
    if (Input::GetKeyDown(KeyCode::Space)) Tap(Time::unscaledTimeAsDouble);
    if (GameObject* r = ring) {
        // The ring beats when the click is heard: the output's lateness after it is mixed.
        const double heard =
            Time::unscaledTimeAsDouble - start_ - AudioSystem::latencyMs() / 1000.0;
        double since = std::fmod(heard, kBeat);
        if (since < 0) since += kBeat;
        const float pulse = 1.0f + 0.35f * static_cast<float>(std::exp(-since / 0.09));
        r->transform()->SetLocalScale(Vector3::one() * (ringScale * pulse));
    }
}

}  // namespace game
