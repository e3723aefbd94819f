#pragma once
// The sound-sync page, opened from the options: a steady click at 120 BPM and a ring that
// pulses on it; the player taps along, and after a take of 16 taps the page shows how late
// the taps fell on the clicks (their median, in ms) and how evenly (the spread between the
// middle half of them). An even take can be saved as the player's audio offset, which moves
// the visuals' spectrum by that much; a take spread too wide to trust is refused, and the
// next tap starts a new one.
#include <string>
#include <vector>

#include "game/ui/UIButton.h"

namespace game {

class AudioCalibration : public platform::Component {
  public:
    static constexpr double kBeat = 0.5;     // seconds: 120 BPM
    static constexpr int kTaps = 16;         // a take: four bars
    static constexpr int kMaxSpreadMs = 80;  // wider than this the median means little
    static constexpr int kLayer = 3;         // the title's page it lives on

    static inline Ref<AudioCalibration> instance;

    // A take judged: the median offset of its taps and their interquartile range.
    struct Take {
        double medianMs = 0.0;
        double spreadMs = 0.0;
        bool even = false;  // spread at most kMaxSpreadMs
    };
    static Take Judge(std::vector<double> offsetsMs);
    // The click: a 4 ms burst at the start of one beat of silence, looped sample for sample.
    static Clip MakeClick();

    Ref<platform::AudioSource> source;  // plays the click, bypassing the groups and switches
    Ref<platform::GameObject> ring;
    Ref<platform::TextMesh> progress;  // taps so far, or the take's verdict
    Ref<platform::TextMesh> result;    // the take's offset and spread, or what is saved
    Ref<platform::SpriteRenderer> saveIcon;
    float ringScale = 1.0f;

    // A tap at `seconds` (the unscaled clock); Space and the pad call it.
    void Tap(double seconds);
    // Stores the last even take's offset; false (nothing stored) when there is none.
    bool Save();
    // When click k (from 0) of this visit is mixed, on the unscaled clock.
    double ClickTime(int k) const { return start_ + kBeat * k; }
    bool hasEvenTake() const { return taken_ && take_.even; }
    const Take& lastTake() const { return take_; }
    int tapsInTake() const { return static_cast<int>(offsets_.size()); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void Show();
    double start_ = 0.0;
    std::vector<double> offsets_;
    Take take_;
    bool visiting_ = false;  // the page is the one shown
    bool taken_ = false;     // a take is complete and shown
    bool saved_ = false;
    int toSave_ = 0;
};

}  // namespace game
