// The mixer's signal path: spectrum, filter, varispeed, seeking, groups, simultaneous starts.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>

#include "platform/audio/AudioEngine.h"
#include "tests/platform/audio/AudioTestUtil.h"

using namespace platform;
using namespace audio_test;

namespace {

AudioEngine::Config Sync() {
    AudioEngine::Config c;
    c.driver = AudioEngine::Config::Driver::Frames;
    c.limiter = false;  // these read the mix itself, sample for sample
    return c;
}

VoiceParams Params(float pitch = 1.0f, bool loop = false) {
    VoiceParams p;
    p.pitch = pitch;
    p.loop = loop;
    return p;
}

// Magnitude at `hz` of the textbook bilinear low-pass biquad, the response the mixer's filter has.
double BiquadGain(double cutoff, double q, double hz) {
    double w0 = 2 * std::numbers::pi * cutoff / 48000, cw = std::cos(w0);
    double alpha = std::sin(w0) / (2 * q);
    double b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = b0, a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
    std::complex<double> z = std::polar(1.0, -2 * std::numbers::pi * hz / 48000);
    return std::abs((b0 + b1 * z + b2 * z * z) / (a0 + a1 * z + a2 * z * z));
}

}  // namespace

TEST(AudioSpectrum, SineAtBinCentreReadsHalfInItsBin) {
    // Bin k spans k * 375 Hz (48 kHz over 128 samples).
    for (int bin : {1, 4, 10, 40, 63}) {
        AudioEngine engine(Sync());
        int v = engine.AllocVoice();
        engine.Play(v, SineClip(bin * 375.0, 1.0), 0.0, Params(1.0f, true));
        Mix(engine, 0.1);
        float spectrum[64];
        ASSERT_TRUE(engine.GetSpectrum(spectrum, 64, 0));
        EXPECT_NEAR(spectrum[bin], 0.5f, 0.01f) << "bin " << bin;
        for (int k = 0; k < 64; ++k) {
            if (k != bin) {
                EXPECT_LT(spectrum[k], 0.01f) << "bin " << bin << " leaks into " << k;
            }
        }
    }
}

TEST(AudioSpectrum, OffCentreSinePeaksInNearestBinAndBadQueriesAreRefused) {
    AudioEngine engine(Sync());
    int v = engine.AllocVoice();
    engine.Play(v, SineClip(2700.0, 1.0, 0.5), 0.0, Params(1.0f, true));  // 7.2 bins
    Mix(engine, 0.1);
    float s[64];
    ASSERT_TRUE(engine.GetSpectrum(s, 64, 0));
    EXPECT_EQ(std::max_element(s, s + 64) - s, 7);
    EXPECT_FALSE(engine.GetSpectrum(s, 48, 0));  // not a power of two
    EXPECT_FALSE(engine.GetSpectrum(s, 64, 2));  // no third channel
    EXPECT_FALSE(engine.GetSpectrum(nullptr, 64, 0));
}

TEST(AudioSpectrum, ADelayReadsTheOutputThatManyFramesBackAndIsClamped) {
    // A tone that stops: a second engine told to read 1,024 frames back sees, after every
    // 256-frame render, exactly what the first saw four renders before, the stop included.
    auto run = [](int delay) {
        AudioEngine engine(Sync());
        engine.SetSpectrumDelay(delay);
        engine.Play(engine.AllocVoice(), SineClip(4 * 375.0, 0.05), 0.0, Params());
        std::vector<std::array<float, 64>> seen;
        for (int i = 0; i < 24; ++i) {
            Mix(engine, 256.0 / 48000, 256.0 / 48000);
            seen.emplace_back();
            engine.GetSpectrum(seen.back().data(), 64, 0);
        }
        return seen;
    };
    const auto now = run(0), late = run(1024);
    for (size_t i = 0; i < now.size(); ++i) {
        for (int k = 0; k < 64; ++k) {
            const float expected = i < 4 ? 0.0f : now[i - 4][static_cast<size_t>(k)];
            ASSERT_EQ(late[i][static_cast<size_t>(k)], expected) << "render " << i << " bin " << k;
        }
    }
    EXPECT_NEAR(now[3][4], 0.5f, 0.01f);   // the tone, heard at once undelayed
    EXPECT_LT(now[12][4], 1e-6f);          // and gone 2,400 frames in
    EXPECT_NEAR(late[7][4], 0.5f, 0.01f);  // four renders later with the delay
    EXPECT_EQ(run(-50), now);              // no reading ahead of the output
    EXPECT_EQ(run(1 << 30), run(AudioEngine::kMaxSpectrumDelay));
}

TEST(AudioFilter, AttenuatesAboveCutoffAsDesignedAndPassesBelow) {
    struct Case {
        float cutoff, q;
        double tone;
    };
    for (Case c : {Case{1000, 1, 4000}, Case{1000, 1, 200}, Case{5000, 1, 500}, Case{2000, 4, 2000},
                   Case{300, 1, 6000}, Case{22000, 1, 10000}}) {
        AudioEngine engine(Sync());
        int v = engine.AllocVoice();
        VoiceParams p = Params(1.0f, true);
        p.filter = true;
        p.cutoff = c.cutoff;
        p.resonance = c.q;
        engine.Play(v, SineClip(c.tone, 1.0, 0.5), 0.0, p);
        auto out = Channel(Mix(engine, 0.5), 0, 4800);  // past the glide and the transient
        double measuredDb = 20 * std::log10(ToneLevel(out, c.tone) / 0.5);
        double expectedDb = 20 * std::log10(BiquadGain(c.cutoff, c.q, c.tone));
        EXPECT_NEAR(measuredDb, expectedDb, 0.3)
            << "cutoff " << c.cutoff << " Q " << c.q << " tone " << c.tone;
    }
    // The headline figures: two octaves above 1 kHz is more than 20 dB down, an octave below
    // is within 1 dB.
    EXPECT_LT(20 * std::log10(BiquadGain(1000, 1, 4000)), -20);
    EXPECT_GT(20 * std::log10(BiquadGain(1000, 1, 500)), -1);
}

TEST(AudioFilter, SwitchingAndSweepingNeverJumps) {
    // A cutoff slammed from 21 kHz to 0 and back, and the filter switched off and on, while a
    // loud tone plays: no sample may step further than the tone itself ever does.
    AudioEngine engine(Sync());
    int v = engine.AllocVoice();
    VoiceParams p = Params(1.0f, true);
    p.filter = true;
    p.cutoff = 21000;
    engine.Play(v, SineClip(200.0, 1.0, 0.9), 0.0, p);
    std::vector<float> out;
    for (int frame = 0; frame < 160; ++frame) {
        if (frame == 10) p.cutoff = 0;
        if (frame == 30) p.cutoff = 21000;
        if (frame == 50) p.filter = false;
        if (frame == 60) p.filter = true;
        engine.SetParams(v, p);
        auto o = Mix(engine, 1.0 / 40);
        out.insert(out.end(), o.begin(), o.end());
    }
    // A click is a corner in the waveform: its second difference. The tone's own is
    // amp * w^2; the fastest sweeps reshape the wave smoothly and stay within a few times that,
    // where a step of even a tenth of the level would read a hundred times more.
    auto left = Channel(out, 0, 1200);  // after the voice's own onset
    double maxD2 = 0;
    for (size_t i = 2; i < left.size(); ++i) {
        maxD2 = std::max<double>(maxD2, std::fabs(left[i] - 2 * left[i - 1] + left[i - 2]));
    }
    double w = 2 * std::numbers::pi * 200 / 48000;
    EXPECT_LT(maxD2, 0.9 * w * w * 3);
}

TEST(AudioPitch, ScalesFrequencyAndPlayingTime) {
    struct Case {
        float pitch;
        double hz, seconds;
    };
    for (Case c : {Case{0.5f, 500, 2.0}, Case{1.0f, 1000, 1.0}, Case{1.5f, 1500, 1.0 / 1.5},
                   Case{0.1f, 100, 10.0}}) {
        AudioEngine engine(Sync());
        int v = engine.AllocVoice();
        engine.Play(v, SineClip(1000.0, 1.0), 0.0, Params(c.pitch));
        auto out = Channel(Mix(engine, c.seconds - 0.05), 0);
        EXPECT_NEAR(ZeroCrossingHz(out), c.hz, c.hz * 0.002) << "pitch " << c.pitch;
        EXPECT_TRUE(engine.IsPlaying(v)) << "pitch " << c.pitch;
        Mix(engine, 0.1);
        EXPECT_FALSE(engine.IsPlaying(v)) << "pitch " << c.pitch;
    }
}

TEST(AudioPitch, ChangingEveryFrameDoesNotClick) {
    // The music's glide between 0.1 and 1.5: a new pitch every 25 ms frame. With the step ramped
    // inside each block the waveform stays smooth: its second difference never exceeds what the
    // fastest pitch of the sweep gives for the pure tone.
    AudioEngine engine(Sync());
    int v = engine.AllocVoice();
    const double hz = 300, amp = 0.8;
    engine.Play(v, SineClip(hz, 2.0, amp), 0.0, Params(0.1f, true));
    std::vector<float> out;
    float pitch = 0.1f;
    for (int frame = 0; frame < 160; ++frame) {
        float target = (frame / 40) % 2 ? 0.1f : 1.5f;
        pitch += (target - pitch) * 0.25f;
        VoiceParams p = Params(pitch, true);
        engine.SetParams(v, p);
        auto o = Mix(engine, 1.0 / 40);
        out.insert(out.end(), o.begin(), o.end());
    }
    auto x = Channel(out, 0);
    double maxD2 = 0;
    for (size_t i = 2; i < x.size(); ++i)
        maxD2 = std::max<double>(maxD2, std::fabs(x[i] - 2 * x[i - 1] + x[i - 2]));
    double w = 2 * std::numbers::pi * hz * 1.5 / 48000;
    EXPECT_LT(maxD2, amp * w * w * 1.2);
}

TEST(AudioPitch, BackAtOneAfterAGlideTheInputPlaysAsItStands) {
    // Noise of exact 16-bit values, decoded and streamed from a float WAV. The pitch glides to
    // 0.7 and back the way the music's does, stopping a float rounding short of 1; from then
    // on, once the read head is back on the input's grid, the output is the input itself,
    // shifted by a whole number of frames.
    std::vector<float> noise(4 * 48000);
    uint32_t r = 7;
    for (float& x : noise) {
        r = r * 1664525u + 1013904223u;
        x = static_cast<float>(static_cast<int16_t>(r >> 16) / 4) / 32768.0f;
    }
    const std::string path = TempDir() + "/noise_grid.wav";
    ASSERT_TRUE(WriteFile(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, noise, 1, 48000));
    for (ClipLoadMode mode : {ClipLoadMode::DecompressOnLoad, ClipLoadMode::Streaming}) {
        std::string error;
        auto clip = ClipData::Load(path, mode, error);
        ASSERT_TRUE(clip) << error;
        AudioEngine engine(Sync());
        int v = engine.AllocVoice();
        engine.Play(v, clip, 0.0, Params());
        float pitch = 1.0f;
        for (int frame = 0; frame < 160; ++frame) {
            const float target = frame < 20 ? 0.7f : 1.0f;
            pitch += (target - pitch) * (1.0f - std::pow(0.9f, 1.5f));
            engine.SetParams(v, Params(pitch));
            Mix(engine, 1.0 / 40);
        }
        ASSERT_LT(pitch, 1.0f) << "the glide should stop short of 1, as the game's does";
        auto out = Channel(Mix(engine, 0.1), 0);
        const auto head = static_cast<int64_t>(std::lround(engine.Time(v) * 48000)) -
                          static_cast<int64_t>(out.size());
        ASSERT_GE(head, 0);
        ASSERT_LE(head + static_cast<int64_t>(out.size()), static_cast<int64_t>(noise.size()));
        const bool found = std::equal(out.begin(), out.end(), noise.begin() + head);
        EXPECT_TRUE(found) << (clip->streamed ? "streamed" : "decoded")
                           << ": the output is not the input on its grid";
    }
}

TEST(AudioPlayback, TimeAdvancesAndSeekJumpsToTheRightAudio) {
    // A clip whose samples encode their own time (a ramp from 0 at 0 s to 0.9 at 3 s), decoded
    // whole and streamed from a file.
    std::vector<float> ramp(3 * 48000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = 0.3f * i / 48000.0f;
    std::string path = TempDir() + "/ramp.wav";
    ASSERT_TRUE(WriteFile(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, ramp, 1, 48000));
    std::string error;
    for (ClipLoadMode mode : {ClipLoadMode::DecompressOnLoad, ClipLoadMode::Streaming}) {
        auto clip = ClipData::Load(path, mode, error);
        ASSERT_TRUE(clip) << error;
        AudioEngine engine(Sync());
        int v = engine.AllocVoice();
        engine.Play(v, clip, 0.0, Params());
        EXPECT_DOUBLE_EQ(engine.Time(v), 0.0);
        Mix(engine, 1.0);
        EXPECT_NEAR(engine.Time(v), 1.0, 1e-6);
        engine.Seek(v, 2.5);
        EXPECT_DOUBLE_EQ(engine.Time(v), 2.5);  // reads back at once, before the audio thread
        auto out = Channel(Mix(engine, 0.25), 0);
        EXPECT_NEAR(out.front(), 0.75f, 1e-4) << "streamed " << clip->streamed;
        EXPECT_NEAR(out.back(), 0.3f * 2.75f, 1e-3);
        EXPECT_NEAR(engine.Time(v), 2.75, 1e-6);
        Mix(engine, 0.3);
        EXPECT_FALSE(engine.IsPlaying(v));
        EXPECT_EQ(engine.Time(v), 0.0);
    }
}

TEST(AudioPlayback, LoopWrapsWithoutAGap) {
    AudioEngine engine(Sync());
    int v = engine.AllocVoice();
    // 0.5 s of a 1 kHz tone: a whole number of cycles, so the loop seam is continuous.
    engine.Play(v, SineClip(1000.0, 0.5, 0.5), 0.0, Params(1.0f, true));
    auto out = Channel(Mix(engine, 1.6), 0);
    EXPECT_TRUE(engine.IsPlaying(v));
    EXPECT_NEAR(engine.Time(v), 0.1, 1e-6);
    EXPECT_NEAR(Rms(std::vector<float>(out.begin() + 23000, out.begin() + 26000)),
                0.5 / std::sqrt(2), 0.01);
}

TEST(AudioPlayback, DecodedClipsReadRightInsideAndAcrossTheirEdges) {
    // Whole cycles of a sine on the left and a quieter, inverted one on the right, pulled in
    // odd-sized pieces. A clip of 300 frames is shorter than one block, so looping wraps inside
    // a block several times, both as it stands and through the varispeed; a longer one is also
    // mixed straight from its samples between its edges. A clip played once ends in silence.
    auto left = [](double t) { return 0.8 * std::sin(2 * std::numbers::pi * t / 150); };
    auto right = [&](double t) { return -0.5 * left(t); };
    struct Case {
        int frames, channels;
        float pitch;
        bool loop;
    };
    const Case cases[] = {
        {300, 1, 1.0f, true},   {300, 2, 1.0f, true},  {300, 1, 0.5f, true},
        {300, 2, 0.5f, true},   {300, 2, 1.0f, false}, {300, 1, 0.75f, false},
        {3000, 1, 1.0f, true},  {3000, 2, 1.0f, true}, {3000, 2, 1.0f, false},
        {3000, 2, 1.25f, true},
    };
    for (const Case& c : cases) {
        std::vector<float> s;
        for (int i = 0; i < c.frames; ++i) {
            s.push_back(static_cast<float>(left(i)));
            if (c.channels == 2) s.push_back(static_cast<float>(right(i)));
        }
        AudioEngine engine(Sync());
        int v = engine.AllocVoice();
        engine.Play(v, ClipData::FromSamples("tone", s.data(), c.frames, c.channels, 48000), 0.0,
                    Params(c.pitch, c.loop));
        const int total = 4800;
        auto out = Mix(engine, total / 48000.0, 1001.0 / 48000);
        const int heard = c.loop ? total : static_cast<int>(c.frames / c.pitch) - 2;
        double worst = 0, after = 0;
        for (int j = 0; j < total; ++j) {
            const double t = std::fmod(j * c.pitch, c.frames);
            const double l = j < heard ? left(t) : 0.0;
            const double r = j < heard ? (c.channels == 2 ? right(t) : left(t)) : 0.0;
            const double err = std::max(std::fabs(out[2 * j] - l), std::fabs(out[2 * j + 1] - r));
            if (j < heard) worst = std::max(worst, err);
            // The cubic reaches one frame past the last.
            if (!c.loop && j >= (c.frames + 1) / c.pitch) after = std::max(after, err);
        }
        const std::string which = std::to_string(c.frames) + " frames, " +
                                  std::to_string(c.channels) + " channels, pitch " +
                                  std::to_string(c.pitch) + (c.loop ? ", looping" : ", once");
        EXPECT_LT(worst, 1e-3) << which;
        EXPECT_EQ(after, 0.0) << which;
        EXPECT_EQ(engine.IsPlaying(v), c.loop) << which;
    }
}

TEST(AudioGroups, GroupGainSilencesItsVoicesOnlyAndMasterScalesAll) {
    AudioEngine engine(Sync());
    int master = engine.CreateGroup(-1);
    int music = engine.CreateGroup(master);
    int sfx = engine.CreateGroup(master);
    int a = engine.AllocVoice(), b = engine.AllocVoice(), c = engine.AllocVoice();
    VoiceParams pa = Params(1.0f, true), pb = pa, pc = pa;
    pa.group = music;
    pb.group = sfx;
    pc.group = -1;  // straight to the output
    engine.Play(a, SineClip(750, 1.0, 0.25), 0.0, pa);
    engine.Play(b, SineClip(3000, 1.0, 0.25), 0.0, pb);
    engine.Play(c, SineClip(6000, 1.0, 0.25), 0.0, pc);
    auto level = [&](double hz) { return ToneLevel(Channel(Mix(engine, 0.2), 0, 2400), hz); };
    EXPECT_NEAR(level(750), 0.25, 0.005);
    engine.SetGroupGain(music, 0.0f);
    Mix(engine, 0.05);
    auto out = Channel(Mix(engine, 0.2), 0);
    EXPECT_LT(ToneLevel(out, 750), 1e-4);
    EXPECT_NEAR(ToneLevel(out, 3000), 0.25, 0.005);
    engine.SetGroupGain(master, 0.5f);
    Mix(engine, 0.05);
    out = Channel(Mix(engine, 0.2), 0);
    EXPECT_NEAR(ToneLevel(out, 3000), 0.125, 0.003);
    EXPECT_NEAR(ToneLevel(out, 6000), 0.25, 0.005);  // no group: the mixer's master is bypassed
    engine.SetMasterGain(0.0f);
    Mix(engine, 0.05);
    EXPECT_LT(Rms(Channel(Mix(engine, 0.1), 0)), 1e-6);
}

TEST(AudioPlayback, TwoVoicesStartedInOneFrameStartTogether) {
    AudioEngine engine(Sync());
    Mix(engine, 0.1);
    int a = engine.AllocVoice(), b = engine.AllocVoice();
    std::vector<float> click(9600, 0.0f);
    click[0] = 0.5f;
    auto clip = ClipData::FromSamples("click", click.data(), 9600, 1, 48000);
    engine.Play(a, clip, 0.0, Params());
    engine.Play(b, clip, 0.0, Params());
    auto out = Channel(Mix(engine, 0.1), 0);
    EXPECT_FLOAT_EQ(out[0], 1.0f);  // both on the very first sample of the block
    EXPECT_TRUE(engine.IsPlaying(a));
    EXPECT_TRUE(engine.IsPlaying(b));
    EXPECT_EQ(engine.activeVoices(), 2);
}

TEST(AudioPlayback, SettingsSentWithTheStartApplyFromTheFirstSample) {
    // The sound-effect pool starts a source, then sets its volume and group in the same frame.
    AudioEngine engine(Sync());
    int group = engine.CreateGroup(-1);
    engine.SetGroupGain(group, 0.5f);
    std::vector<float> level(4800, 1.0f);
    auto clip = ClipData::FromSamples("dc", level.data(), 4800, 1, 48000);
    int v = engine.AllocVoice();
    engine.Play(v, clip, 0.0, Params());
    VoiceParams p = Params();
    p.volume = 0.25f;
    p.group = group;
    engine.SetParams(v, p);
    auto out = Channel(Mix(engine, 0.05), 0);
    EXPECT_FLOAT_EQ(out[0], 0.125f);
    EXPECT_FLOAT_EQ(out[1000], 0.125f);
    // Later changes glide across a block instead.
    p.volume = 1.0f;
    engine.SetParams(v, p);
    out = Channel(Mix(engine, 0.02), 0);
    EXPECT_GT(out[0], 0.125f);
    EXPECT_LT(out[0], 0.14f);
    EXPECT_FLOAT_EQ(out[600], 0.5f);
}

TEST(AudioPlayback, PauseHoldsPlaceAndStopRewinds) {
    AudioEngine engine(Sync());
    int v = engine.AllocVoice();
    VoiceParams p = Params();
    engine.Play(v, SineClip(500, 2.0, 0.5), 0.0, p);
    Mix(engine, 0.5);
    p.paused = true;
    engine.SetParams(v, p);
    auto silent = Channel(Mix(engine, 0.5), 0, 512);
    EXPECT_LT(Rms(silent), 1e-6);
    EXPECT_NEAR(engine.Time(v), 0.5, 0.011);
    p.paused = false;
    engine.SetParams(v, p);
    Mix(engine, 0.5);
    EXPECT_NEAR(engine.Time(v), 1.0, 0.011);
    engine.Stop(v);
    EXPECT_FALSE(engine.IsPlaying(v));
    EXPECT_EQ(engine.Time(v), 0.0);
    EXPECT_LT(Rms(Channel(Mix(engine, 0.1), 0)), 1e-6);
}
