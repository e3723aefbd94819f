/*
 * Turns a mono recording of speech into a stereo character voice. ProcessVoice trims the input,
 * resamples it into a buffer with spare room at the end, and runs the mono effects in place; the
 * chorus then splits it into two sides for echo, reverb and the final trim. Later stages can't
 * lengthen the buffer, so the tail reserved at the start must hold all their ringing.
 */
#include "tools/voicefx/VoiceProcessor.h"

#include "tools/audiokit/Dsp.h"

#include <algorithm>
#include <cmath>

namespace tools {

// A missing key keeps the struct's own default, and an unknown key is ignored.
VoiceFx VoiceFx::FromJson(const nlohmann::json& j) {
    VoiceFx f;
    f.shift = j.value("shift", f.shift);
    f.octave = j.value("octave", f.octave);
    f.octaveMix = j.value("octaveMix", f.octaveMix);
    f.chorus = j.value("chorus", f.chorus);
    f.drive = j.value("drive", f.drive);
    f.lowCut = j.value("lowCut", f.lowCut);
    f.highCut = j.value("highCut", f.highCut);
    f.presence = j.value("presence", f.presence);
    f.body = j.value("body", f.body);
    f.echo = j.value("echo", f.echo);
    f.echoTime = j.value("echoTime", f.echoTime);
    f.echoFeedback = j.value("echoFeedback", f.echoFeedback);
    f.reverb = j.value("reverb", f.reverb);
    f.room = j.value("room", f.room);
    f.ring = j.value("ring", f.ring);
    f.ringHz = j.value("ringHz", f.ringHz);
    return f;
}

namespace {

// Catmull-Rom read between samples.
float ReadCubic(const std::vector<float>& x, double pos) {
    long i = long(std::floor(pos));
    float t = float(pos - double(i));
    // Reads outside the buffer count as silence, so callers may pass positions before the start or
    // past the end.
    auto at = [&](long k) { return k >= 0 && k < long(x.size()) ? x[size_t(k)] : 0.0f; };
    float y0 = at(i - 1), y1 = at(i), y2 = at(i + 1), y3 = at(i + 2);
    return y1 +
           0.5f * t *
               (y2 - y0 +
                t * (2.0f * y0 - 5.0f * y1 + 4.0f * y2 - y3 + t * (3.0f * (y1 - y2) + y3 - y0)));
}

// Two crossfaded read heads sweeping through a short delay line: the classic tape-head pitch
// shifter. Cheap, and its slight graininess suits a cartoon or monster double.
std::vector<float> GranularShift(const std::vector<float>& x, float ratio, float fs) {
    // The window is 45 ms, 2160 samples at 48 kHz. The delay changes by 1 - ratio per sample, so
    // each head reads at speed ratio: at 0.5 the delay grows half a sample each step and the pitch
    // drops an octave.
    const size_t w = size_t(0.045f * fs);
    std::vector<float> out(x.size(), 0.0f);
    double phase = 0.0;
    const double inc = (1.0 - ratio) / double(w);
    for (size_t i = 0; i < x.size(); ++i) {
        double p1 = phase, p2 = phase + 0.5;
        if (p2 >= 1.0) p2 -= 1.0;
        double d1 = p1 * double(w), d2 = p2 * double(w);
        float a = ReadCubic(x, double(i) - d1 - 1.0), b = ReadCubic(x, double(i) - d2 - 1.0);
        // The heads are half a cycle apart, so the squared sines add up to 1, and a head has zero
        // weight when its delay jumps at the wrap.
        float g1 = std::sin(float(kPi * p1)), g2 = std::sin(float(kPi * p2));
        out[i] = a * g1 * g1 + b * g2 * g2;
        phase += inc;
        phase -= std::floor(phase);
    }
    return out;
}

std::vector<float> TrimSilence(const std::vector<float>& x) {
    // The threshold lies 42 dB below the peak, so quiet recordings trim like loud ones. The small
    // minimum keeps it above zero for pure silence, of which at most the last 200 samples remain.
    const float floor = DbToGain(-42.0f) * std::max(Peak(x), 1e-6f);
    size_t a = 0, b = x.size();
    while (a < b && std::fabs(x[a]) < floor) ++a;
    while (b > a && std::fabs(x[b - 1]) < floor) --b;
    const size_t pad = 200;  // keep the very start of the first consonant
    a = a > pad ? a - pad : 0;
    b = std::min(x.size(), b + pad);
    return std::vector<float>(x.begin() + long(a), x.begin() + long(b));
}

}  // namespace

void ProcessVoice(const std::vector<float>& rawIn, int inRate, int outRate, const VoiceFx& fx,
                  std::vector<float>& left, std::vector<float>& right) {
    const float fs = float(outRate);
    const std::vector<float> in = TrimSilence(rawIn);

    // 1. Resample with the shift: one step moves pitch and formants by the same factor.
    const double step = double(fx.shift) * double(inRate) / double(outRate);
    // A shift of 1.2 from 22050 to 48000 Hz gives a step of 0.55125, so one second of input
    // becomes about 40000 samples, or 0.83 s: higher and also shorter.
    const size_t body = size_t(double(in.size()) / step);
    // Echo and reverb at 0.5 each reserve 0.15 + 0.3 + 0.6 = 1.05 s.
    const size_t tail = size_t((0.15f + fx.echo * 0.6f + fx.reverb * 1.2f) * fs);
    std::vector<float> v(body + tail, 0.0f);
    for (size_t i = 0; i < body; ++i) v[i] = ReadCubic(in, double(i) * step);

    // 2. Harmoniser layer.
    if (fx.octave != 0.0f && fx.octaveMix > 0.0f) {
        std::vector<float> h = GranularShift(v, std::exp2(fx.octave), fs);
        for (size_t i = 0; i < v.size(); ++i) v[i] += h[i] * fx.octaveMix;
    }

    // 3. Tone: low cut, high cut, body and presence bands, ring grit, drive.
    Svf lo, hi, bodyBand, presBand;
    lo.Set(fx.lowCut, 0.7f, fs);
    hi.Set(fx.highCut, 0.7f, fs);
    bodyBand.Set(220.0f, 1.0f, fs);
    presBand.Set(3000.0f, 0.9f, fs);
    // Scales the tanh curve so that an input of 1 still comes out as 1, whatever the drive.
    const float driveNorm = fx.drive > 0.0f ? 1.0f / std::tanh(1.0f + fx.drive) : 1.0f;
    // Brings the peak to 1 first, so the drive bites equally on quiet and loud recordings.
    const float pre = 1.0f / std::max(Peak(v), 1e-6f);
    for (size_t i = 0; i < v.size(); ++i) {
        float s = v[i] * pre;
        float h;
        lo.Tick(s, nullptr, &h);
        s = h;
        float bb, pb;
        bodyBand.Tick(s, &bb);
        presBand.Tick(s, &pb);
        s += bb * fx.body * 1.5f + pb * fx.presence * 1.5f;
        // At ring 0.3 the gain swings between 0.4 and 1; at 1 it is the bare sine.
        if (fx.ring > 0.0f)
            s *= 1.0f - fx.ring + fx.ring * std::sin(kTwoPi * fx.ringHz * float(i) / fs);
        if (fx.drive > 0.0f) s = std::tanh(s * (1.0f + fx.drive)) * driveNorm;
        v[i] = hi.Tick(s);
    }

    // 4. Chorus: two slowly moving short delays, one per side, for width.
    left.assign(v.size(), 0.0f);
    right.assign(v.size(), 0.0f);
    for (size_t i = 0; i < v.size(); ++i) {
        float t = float(i) / fs;
        float dl = (0.012f + 0.004f * std::sin(kTwoPi * 0.8f * t)) * fs;
        float dr = (0.017f + 0.005f * std::sin(kTwoPi * 1.1f * t + 1.0f)) * fs;
        float cl = ReadCubic(v, double(i) - dl), cr = ReadCubic(v, double(i) - dr);
        // Subtracting some of the other side's delayed copy widens the image. v itself stays
        // unchanged, so the delays don't feed back.
        left[i] = v[i] + fx.chorus * (cl - 0.3f * cr);
        right[i] = v[i] + fx.chorus * (cr - 0.3f * cl);
    }

    // 5. Space.
    if (fx.echo > 0.0f) {
        PingPongDelay d(fs, fx.echoTime, fx.echoFeedback, 4500.0f);
        for (size_t i = 0; i < v.size(); ++i) {
            float el, er;
            d.Process(left[i], right[i], el, er);
            left[i] += el * fx.echo;
            right[i] += er * fx.echo;
        }
    }
    // Runs on the echoed signal, so the repeats get reverb too.
    if (fx.reverb > 0.0f) {
        Reverb rv(fs, fx.room, 0.45f, 1.0f);
        for (size_t i = 0; i < v.size(); ++i) {
            float wl, wr;
            rv.Process(left[i], right[i], wl, wr);
            left[i] += wl * fx.reverb;
            right[i] += wr * fx.reverb;
        }
    }

    // 6. Trim the unused tail and shape the ends: a short rise so the first sample is silence
    // and a 10 ms fall to zero; then take out any offset the drive left, shaped the same way.
    size_t end = v.size();
    // Both sides must be under the threshold, and the cut stops at body, so only the reserved tail
    // can go.
    const float floor = DbToGain(-66.0f) * std::max(Peak(left), 1e-6f);
    while (end > body && std::fabs(left[end - 1]) < floor && std::fabs(right[end - 1]) < floor)
        --end;
    left.resize(end);
    right.resize(end);
    std::vector<float> window(end, 1.0f);
    // Capping each ramp at half the clip keeps the two from overlapping in very short ones.
    const size_t rise = std::min(end / 2, size_t(0.002f * fs) + 1);
    const size_t fall = std::min(end / 2, size_t(0.01f * fs));
    for (size_t i = 0; i < rise; ++i) window[i] = float(i) / float(rise);
    for (size_t i = 0; i < fall; ++i)
        window[end - 1 - i] = std::min(window[end - 1 - i], float(i) / float(fall));
    for (size_t i = 0; i < end; ++i) {
        left[i] *= window[i];
        right[i] *= window[i];
    }
    RemoveMean(left, window);
    RemoveMean(right, window);
}

}  // namespace tools
