#include "tools/sfxsynth/EffectRenderer.h"

#include "tools/audiokit/Dsp.h"
#include "tools/audiokit/Loudness.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tools {

namespace {

Wave ParseWave(const std::string& w) {
    if (w == "sine") return Wave::Sine;
    if (w == "triangle") return Wave::Triangle;
    if (w == "saw") return Wave::Saw;
    if (w == "square") return Wave::Square;
    if (w == "noise") return Wave::Noise;
    throw std::runtime_error("unknown wave \"" + w + "\"");
}

// A number or a [from, to] pair, read as a sweep over the layer.
struct Sweep {
    float from = 0, to = 0;
    bool exp = true;
    float At(float x) const {
        if (from == to) return from;
        if (exp && from > 0 && to > 0) return from * std::pow(to / from, x);
        return from + (to - from) * x;
    }
};

Sweep ReadSweep(const nlohmann::json& j, const char* key, float fallback, bool exp) {
    Sweep s;
    s.from = s.to = fallback;
    s.exp = exp;
    if (!j.contains(key)) return s;
    const auto& v = j.at(key);
    if (v.is_number()) {
        s.from = s.to = v.get<float>();
    } else if (v.is_array() && v.size() == 2) {
        s.from = v[0].get<float>();
        s.to = v[1].get<float>();
    } else {
        throw std::runtime_error(std::string("\"") + key + "\" must be a number or [from, to]");
    }
    return s;
}

void PanGains(float p, float& gl, float& gr) {
    float a = (std::clamp(p, -1.0f, 1.0f) + 1.0f) * kPi * 0.25f;
    gl = std::cos(a) * 1.41421356f;
    gr = std::sin(a) * 1.41421356f;
}

}  // namespace

RenderedEffect RenderEffect(const std::string& name, const nlohmann::json& r, int sampleRate,
                            const LevelTarget& level) {
    const float fs = float(sampleRate);
    const float length = r.value("length", 0.5f);
    if (length <= 0.0f || length > 10.0f) throw std::runtime_error("length must be in (0, 10] s");
    const bool loop = r.value("loop", false);
    const float seam = loop ? r.value("seam", 0.25f) : 0.0f;
    // A loop is rendered one seam longer; the extra tail is folded over the start.
    const size_t n = size_t((length + seam) * fs);
    std::vector<float> l(n, 0.0f), rr(n, 0.0f);
    uint32_t seed = 2166136261u;
    for (char c : name) seed = (seed ^ uint8_t(c)) * 16777619u;

    if (!r.contains("layers") || !r["layers"].is_array() || r["layers"].empty())
        throw std::runtime_error("needs a non-empty \"layers\" array");
    int layerIndex = 0;
    for (const auto& layer : r["layers"]) {
        ++layerIndex;
        const Wave wave = ParseWave(layer.value("wave", std::string("sine")));
        const float start = layer.value("start", 0.0f);
        const float dur = layer.value("dur", length + seam - start);
        const Sweep freq =
            ReadSweep(layer, "freq", 440.0f, layer.value("curve", std::string("exp")) == "exp");
        const float attack = std::max(layer.value("attack", 0.003f), 1e-4f);
        const float release = std::max(layer.value("release", 0.02f), 1e-4f);
        const float decay = layer.value("decay", 0.0f);  // exponential time constant; 0 = hold
        const float gain = layer.value("gain", 0.5f);
        const float drive = layer.value("drive", 0.0f);
        const float detune = layer.value("detune", 0.0f);  // cents, left down and right up
        const float pan = layer.value("pan", 0.0f);
        const float pw = layer.value("pulseWidth", 0.5f);
        const std::vector<float> notes = layer.value("notes", std::vector<float>{});
        const float step = layer.value("step", 0.1f);
        const std::vector<float> vib = layer.value("vibrato", std::vector<float>{0.0f, 0.0f});
        const std::vector<float> trem = layer.value("tremolo", std::vector<float>{0.0f, 0.0f});
        const float fmRatio = layer.contains("fm") ? layer["fm"].value("ratio", 2.0f) : 0.0f;
        const Sweep fmIndex =
            layer.contains("fm") ? ReadSweep(layer["fm"], "index", 1.0f, false) : Sweep{};
        const bool hasFilter = layer.contains("filter");
        const std::string ftype =
            hasFilter ? layer["filter"].value("type", std::string("lowpass")) : "";
        const Sweep fcut = hasFilter ? ReadSweep(layer["filter"], "freq", 2000.0f, true) : Sweep{};
        const float fq = hasFilter ? layer["filter"].value("q", 0.8f) : 0.8f;
        if (hasFilter && ftype != "lowpass" && ftype != "highpass" && ftype != "bandpass")
            throw std::runtime_error("layer " + std::to_string(layerIndex) + ": unknown filter \"" +
                                     ftype + "\"");
        if (dur <= 0.0f)
            throw std::runtime_error("layer " + std::to_string(layerIndex) +
                                     ": dur must be positive");

        // Loops must not drift against their own length: round tonal frequencies to whole
        // cycles per loop so the seam lands in phase.
        auto quantise = [&](float hz) {
            return loop ? std::max(1.0f, std::round(hz * length)) / length : hz;
        };

        float gl, gr;
        PanGains(pan, gl, gr);
        Rng rngL(seed + uint32_t(layerIndex) * 7919u), rngR(seed + uint32_t(layerIndex) * 104729u);
        Osc oscL, oscR, mod;
        Svf fL, fR;
        const float cL = std::exp2(-detune / 1200.0f), cR = std::exp2(detune / 1200.0f);
        const size_t s0 = size_t(start * fs);
        const size_t count = std::min(n - std::min(n, s0), size_t(dur * fs));
        for (size_t i = 0; i < count; ++i) {
            const float t = float(i) / fs;
            const float x = t / dur;
            float env = std::min(1.0f, t / attack);
            if (decay > 0.0f) env *= std::exp(-t / decay);
            const float toEnd = dur - t;
            if (toEnd < release) env *= std::max(0.0f, toEnd / release);
            if (trem[0] > 0.0f)
                env *= 1.0f - trem[1] * (0.5f + 0.5f * std::sin(kTwoPi * trem[0] * t));
            float hz = freq.At(x);
            if (!notes.empty()) {
                size_t k = std::min(notes.size() - 1, size_t(t / step));
                hz *= std::exp2(notes[k] / 12.0f);
            }
            if (vib[0] > 0.0f) hz *= std::exp2(vib[1] / 12.0f * std::sin(kTwoPi * vib[0] * t));
            hz = quantise(hz);
            float a, b;
            if (fmRatio > 0.0f) {
                float m = fmIndex.At(x) * mod.Tick(Wave::Sine, hz * fmRatio, fs, rngL);
                oscL.phase += hz * cL / fs;
                oscR.phase += hz * cR / fs;
                oscL.phase -= std::floor(oscL.phase);
                oscR.phase -= std::floor(oscR.phase);
                a = std::sin(kTwoPi * oscL.phase + m);
                b = std::sin(kTwoPi * oscR.phase + m);
            } else {
                a = oscL.Tick(wave, hz * cL, fs, rngL, pw);
                b = wave == Wave::Noise || detune != 0.0f ? oscR.Tick(wave, hz * cR, fs, rngR, pw)
                                                          : a;
                if (wave == Wave::Noise && detune == 0.0f) b = a;
            }
            if (hasFilter) {
                if (i % 16 == 0) {
                    float c = fcut.At(x);
                    fL.Set(c, fq, fs);
                    fR.Set(c, fq, fs);
                }
                float band, high;
                float lowA = fL.Tick(a, &band, &high);
                a = ftype == "lowpass" ? lowA : ftype == "highpass" ? high : band;
                float lowB = fR.Tick(b, &band, &high);
                b = ftype == "lowpass" ? lowB : ftype == "highpass" ? high : band;
            }
            if (drive > 0.0f) {
                a = std::tanh(a * (1.0f + drive));
                b = std::tanh(b * (1.0f + drive));
            }
            l[s0 + i] += a * env * gain * gl;
            rr[s0 + i] += b * env * gain * gr;
        }
    }

    if (r.contains("echo")) {
        const auto& e = r["echo"];
        PingPongDelay d(fs, e.value("time", 0.18f), e.value("feedback", 0.35f),
                        e.value("tone", 5000.0f));
        const float mix = e.value("mix", 0.35f);
        for (size_t i = 0; i < n; ++i) {
            float dl, dr;
            d.Process(l[i], rr[i], dl, dr);
            l[i] += dl * mix;
            rr[i] += dr * mix;
        }
    }
    const float wet = r.value("reverb", 0.0f);
    if (wet > 0.0f) {
        Reverb rv(fs, r.value("room", 0.7f), 0.4f, 1.0f);
        for (size_t i = 0; i < n; ++i) {
            float wl, wr;
            rv.Process(l[i], rr[i], wl, wr);
            l[i] += wl * wet;
            rr[i] += wr * wet;
        }
    }

    RenderedEffect out;
    out.loop = loop;
    if (loop) {
        // Fold the extra tail over the start with an equal-power crossfade: the last sample
        // then runs straight into the first, so the wrap has no step.
        const size_t len = size_t(length * fs), x = n - len;
        out.left.assign(l.begin(), l.begin() + long(len));
        out.right.assign(rr.begin(), rr.begin() + long(len));
        for (size_t i = 0; i < x; ++i) {
            float w = float(i) / float(x);
            float gin = std::sin(w * kPi * 0.5f), gout = std::cos(w * kPi * 0.5f);
            out.left[i] = l[i] * gin + l[len + i] * gout;
            out.right[i] = rr[i] * gin + rr[len + i] * gout;
        }
        // A constant offset is all a loop may lose: anything shaped would open the seam.
        const std::vector<float> flat(len, 1.0f);
        RemoveMean(out.left, flat);
        RemoveMean(out.right, flat);
    } else {
        // Low sweeps that start on a rising half-cycle and decay fast leave a slow offset
        // behind; a gentle high-pass under the audible range takes it out before the ends
        // are shaped.
        Svf dcL, dcR;
        dcL.Set(18.0f, 0.6f, fs);
        dcR.Set(18.0f, 0.6f, fs);
        for (size_t i = 0; i < n; ++i) {
            float h;
            dcL.Tick(l[i], nullptr, &h);
            l[i] = h;
            dcR.Tick(rr[i], nullptr, &h);
            rr[i] = h;
        }
        // Trim trailing near-silence (reverb tails) but keep a short fade so nothing clicks.
        size_t end = n;
        const float peakNow = std::max(Peak(l), Peak(rr));
        const float floor = DbToGain(-70.0f) * std::max(peakNow, 1e-6f);
        while (end > 1 && std::fabs(l[end - 1]) < floor && std::fabs(rr[end - 1]) < floor) --end;
        l.resize(end);
        rr.resize(end);
        // Shaped ends: a half-millisecond rise (too short to blunt an attack, long enough that
        // the first sample is silence) and a 10 ms fall to exact zero.
        std::vector<float> window(end, 1.0f);
        const size_t rise = std::min(end / 2, size_t(0.0005f * fs) + 1);
        const size_t fall = std::min(end / 2, size_t(0.01f * fs));
        for (size_t i = 0; i < rise; ++i) window[i] = float(i) / float(rise);
        for (size_t i = 0; i < fall; ++i)
            window[end - 1 - i] = std::min(window[end - 1 - i], float(i) / float(fall));
        for (size_t i = 0; i < end; ++i) {
            l[i] *= window[i];
            rr[i] *= window[i];
        }
        // What offset the filter's settling leaves goes too, shaped like the ends so they
        // stay at zero.
        RemoveMean(l, window);
        RemoveMean(rr, window);
        out.left = std::move(l);
        out.right = std::move(rr);
        PadWithSilence(out.left, size_t(kCodecPadSeconds * fs));
        PadWithSilence(out.right, size_t(kCodecPadSeconds * fs));
    }
    const float peak = std::max(Peak(out.left), Peak(out.right));
    if (peak < 1e-5f) throw std::runtime_error("renders silent");
    out.level = NormaliseLoudness(out.left, out.right, sampleRate, level.lufs, level.truePeakDb);
    if (!loop && out.level.limited) {
        // The limiter's varying gain can leave a trace of offset: take it out of the sounding
        // part, leaving the silent ends silent.
        const size_t pad = size_t(kCodecPadSeconds * fs);
        std::vector<float> window(out.left.size(), 0.0f);
        for (size_t i = pad + 1; i + pad + 1 < out.left.size(); ++i) window[i] = 1.0f;
        RemoveMean(out.left, window);
        RemoveMean(out.right, window);
    }
    return out;
}

}  // namespace tools
