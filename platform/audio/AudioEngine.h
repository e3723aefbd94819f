#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioFormat.h"
#include "platform/audio/ClipData.h"
#include "platform/audio/Limiter.h"
#include "platform/audio/SampleRing.h"
#include "platform/audio/SpscQueue.h"
#include "platform/audio/StreamDecoder.h"

namespace platform {

class StreamReader;
class Spectrum;

// What the main thread sets on a voice; the audio thread glides towards it within one block.
struct VoiceParams {
    float volume = 1.0f;  // linear gain, 0 and up
    float pitch = 1.0f;   // playback speed; 0.5 plays an octave lower for twice as long
    bool mute = false;    // keeps playing, silently
    bool loop = false;
    bool paused = false;     // holds its place, silent
    int group = -1;          // mixer group id, or -1 for straight to the output
    bool filter = false;     // resonant low-pass on or off (crossfaded, never clicks)
    float cutoff = 5000.0f;  // Hz, 0 to 22000
    float resonance = 1.0f;  // Q
    bool operator==(const VoiceParams&) const = default;
};

// The mixer: voices into groups, groups into their parents, the top groups and the ungrouped
// voices into the output, at 48 kHz stereo in float.
//
// Two sides. The main thread calls everything except Render(); commands are staged in a
// lock-free queue and published once per frame by EndFrame(), so a frame's changes land in the
// same audio block. The audio thread (the device callback, or the frame loop when headless)
// calls Render(), which never locks, allocates or touches a file. What the main thread reads
// back (playing, time, spectrum) comes through atomics and a triple buffer.
class AudioEngine {
  public:
    struct Config {
        int maxVoices = 128;
        int maxGroups = 32;
        // Who calls the render.
        // - Device: a sound card's own thread, through Render(). Songs decode on a thread of
        //   the decoder's; what the main thread reads back is live.
        // - Frames: the frame loop, through RenderSynchronous(), in the frame or on a worker
        //   beside the next frame. A helper thread decodes the songs ahead between renders
        //   (the output is the same sample for sample), and what the main thread reads back
        //   (playing, time, active voices, the spectrum) changes only at Latch(), to what the
        //   renders before it left, so that it reads the same whichever way the render ran.
        // - FastFrames: Frames for runs many times faster than real time (headless without
        //   drawing): worker threads also decode each song's next stretches in parallel.
        enum class Driver { Device, Frames, FastFrames };
        Driver driver = Driver::Device;
        // The true-peak limiter on the output (see Limiter): the output lags the mix by
        // Limiter::latencyFrames(), on every driver alike. What the main thread reads back
        // (the spectrum above all) is taken before it, so it neither lags nor changes. Off
        // only where a test reads the mix sample for sample.
        bool limiter = true;
        std::function<void(const std::string&)> onError;  // main thread; default: stderr
    };

    AudioEngine();
    explicit AudioEngine(Config config);
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // ---- Main thread -------------------------------------------------------------------
    // A group mixing into `parent` (-1: into the output). Returns its id, or -1 when full.
    int CreateGroup(int parent);
    // Frees a group (and the ids of its children must be freed too); voices still routed to it
    // go straight to the output.
    void FreeGroup(int group);
    void SetGroupGain(int group, float gain);
    void SetMasterGain(float gain);
    void SetPaused(bool paused);

    // A voice slot for one source (or one one-shot). -1 when all are taken.
    int AllocVoice();
    void FreeVoice(int voice);
    // A decoded clip whose samples are not in memory (an on-demand clip not played lately) is
    // decoded here, before the voice starts. If its file has gone bad since it was loaded, the
    // clip plays as silence of its length, reported once.
    void Play(int voice, std::shared_ptr<const ClipData> clip, double seconds,
              const VoiceParams& params);
    void Stop(int voice);
    void Seek(int voice, double seconds);
    void SetParams(int voice, const VoiceParams& params);
    // As far as the main thread can know: a command not yet applied reads as applied.
    bool IsPlaying(int voice) const;
    double Time(int voice) const;
    int activeVoices() const;

    // Driven by frames: what the renders so far left becomes what the main thread reads. Call
    // only while no render runs.
    void Latch();

    // Publishes the frame's commands, frees clips the audio thread has let go of, and reports
    // songs whose file failed while streaming. A decoded clip is held from its Play until its
    // voice has ended or stopped, no longer: an on-demand clip may then give back its samples.
    void EndFrame();

    // Magnitudes of the last 2n output samples of `channel`, rectangular window, n a power of
    // two from 64 to 512. Scaled so that a full-scale sine centred on a bin reads 0.5 there.
    bool GetSpectrum(float* out, int n, int channel);
    // How far back the spectrum reads: GetSpectrum() then shows the output of `frames` before
    // the latest, the sound that reaches the listener now on a device with that much latency
    // (and the player's own offset). Lands with the frame's other commands, so a run repeats
    // whichever thread renders; clamped to 0..kMaxSpectrumDelay.
    void SetSpectrumDelay(int frames);
    static constexpr int kMaxSpectrumDelay = 24576;  // 512 ms at 48 kHz

    // Keeps a copy of everything rendered for the main thread (the WAV writer of a run with a
    // real device). Call before the device starts.
    void EnableOutputTap(double seconds);
    // Appends what was rendered since the last call. Reports once if the main thread fell so
    // far behind that the copy overflowed (the device never waits for it).
    void DrainOutputTap(std::vector<float>& out);

    StreamDecoder& streams() { return decoder_; }

    // ---- Audio thread ------------------------------------------------------------------
    // Renders `frames` interleaved stereo frames into `out` (overwrites).
    void Render(float* out, int frames);
    // For a caller that is both sides at once (headless runs, tests): applies the published
    // commands, decodes the streams they need, then renders. A seek thus lands on decoded audio
    // in the same call, and the output depends on nothing but the commands.
    void RenderSynchronous(float* out, int frames);

  private:
    enum class CommandType : uint8_t {
        Play,
        Stop,
        Seek,
        Params,
        Group,
        FreeGroup,
        GroupGain,
        Master,
        Pause,
        SpectrumDelay
    };
    struct Command {
        CommandType type = CommandType::Params;
        int index = 0;  // voice or group
        uint32_t seq = 0;
        uint32_t epoch = 0;
        const ClipData* clip = nullptr;
        const ClipSamples* samples = nullptr;  // a decoded clip's; null plays silence
        StreamReader* reader = nullptr;
        int64_t pos = 0;
        double frac = 0.0;
        float value = 0.0f;
        VoiceParams params;
    };

    // Resonant low-pass as a trapezoidal state-variable filter: the same response as the
    // textbook bilinear biquad, but it stays smooth while its cutoff sweeps every sample.
    struct LowPass {
        float ic1[2] = {0, 0}, ic2[2] = {0, 0};
        float g = 0.0f;          // tan(pi * cutoff / rate), glided
        float logCutoff = 0.0f;  // smoothed, natural log of Hz
        float q = 1.0f;
        float wet = 0.0f;    // crossfade between dry and filtered
        bool stale = false;  // was off: state and glide start afresh when switched on
        void Reset();
    };

    struct Voice {
        bool active = false;  // has a clip and has not ended or been stopped
        const ClipData* clip = nullptr;
        const ClipSamples* samples = nullptr;
        StreamReader* reader = nullptr;
        uint32_t epoch = 0;
        int64_t pos = 0;  // input frame under the read head
        double frac = 0.0;
        double step = 1.0;  // current varispeed step; glides to the target each block
        float gain = 1.0f;
        VoiceParams params;
        LowPass filter;
        int64_t streamEnd = -1;
        // Started by a command of the batch being applied: settings sent in the same frame as
        // the start apply from its first sample instead of gliding from the ones it began with.
        bool fresh = false;
    };

    struct Group {
        bool active = false;
        int parent = -1;
        int depth = 0;       // 0 for a group that mixes into the output
        bool fresh = false;  // created by the batch being applied
        float gain = 1.0f;
        float target = 1.0f;
        bool touched = false;
    };

    struct Published {
        std::atomic<uint32_t> ack{0};
        std::atomic<bool> playing{false};
        std::atomic<double> time{0.0};
    };

    // A voice's state as the main thread reads it: live, or as the last Latch() took it.
    struct Seen {
        uint32_t ack = 0;
        bool playing = false;
        double time = 0.0;
    };
    Seen Read(int voice) const;

    struct MainVoice {
        bool used = false;
        uint32_t seq = 0;
        bool playing = false;
        double time = 0.0;
        bool loop = false;
        bool errorReported = false;
        std::weak_ptr<const ClipData> failedClip;  // last song reported as failing
        std::shared_ptr<const ClipData> clip;
        std::shared_ptr<StreamReader> reader;
        // A decoded clip's samples, held while the audio thread may read them: from the play
        // until the voice is seen to have ended (then an on-demand clip may give them back).
        std::shared_ptr<const ClipSamples> samples;
    };

    struct Retired {
        int voice;
        uint32_t seq;
        std::shared_ptr<const ClipData> clip;
        std::shared_ptr<StreamReader> reader;
        std::shared_ptr<const ClipSamples> samples;
    };

    // Snapshot of recent output for the spectrum: three buffers, the audio thread writes one,
    // the main thread reads another, the third is exchanged with a fresh flag.
    static constexpr int kHistory = 1024;
    // The output kept for the spectrum: its window plus the longest delay, a power of two.
    static constexpr int kRecent = 32768;
    static_assert(kRecent >= kHistory + kMaxSpectrumDelay);
    static_assert((kRecent & (kRecent - 1)) == 0);
    struct History {
        float samples[2][kHistory];
    };

    // Main thread: staging the commands (AudioEngineCommands.cpp).
    void Send(const Command& c);
    void RetireVoice(int voice);
    void ReportError(const std::string& message);
    bool GroupInUse(int group) const;
    // Puts the command's read head `seconds` into the clip, clamped to it; returns the seconds
    // it kept.
    static double PlaceHead(const ClipData& clip, double seconds, Command& c);
    // A streamed play: the voice's reader for the song (the same ring when the song restarts),
    // sought to the command's head.
    void AttachStream(int voice, const std::shared_ptr<const ClipData>& clip, bool loop,
                      Command& c);
    void SeekStream(MainVoice& m, Command& c);
    // A decoded play: the clip's samples, decoded now if they are not in memory.
    std::shared_ptr<const ClipSamples> TakeSamples(int voice, const ClipData& clip, Command& c);
    static double StepFor(const ClipData& clip, float pitch);

    // Audio thread: applying the commands, at the start of each render.
    void ApplyCommands();
    void ApplyCommand(const Command& c);
    void StartVoice(const Command& c);
    void StopVoice(const Command& c);
    void SeekVoice(const Command& c);
    void ApplyVoiceParams(const Command& c);
    void StartGroup(const Command& c);
    void ApplyGroupGain(const Command& c);
    // The voice takes its settings at once, instead of gliding to them over the block.
    static void SnapToParams(Voice& v);
    // A streamed voice's ring lets go of what was decoded for an earlier start or seek.
    static void DropStaleBlocks(Voice& v);
    // The voice's state after the command, and the command itself, reach the main thread.
    void Acknowledge(int index, const Voice& v, uint32_t seq);

    // Audio thread: one block of the mix (AudioEngine.cpp).
    void RenderBlock(float* out, int frames);
    float* Bus(int group);
    void ClearBuses(int frames);
    int MixVoices(int frames);  // returns how many voices are playing
    void MixVoice(int index, Voice& v, int frames);
    void FoldGroups(int frames);
    void ApplyMasterGain(float* out, int frames);
    static void MixInto(float* bus, const float* src, int frames, float g0, float g1);
    static void MixMonoInto(float* bus, const float* src, int frames, float g0, float g1);
    static void MixSamplesInto(float* bus, const int16_t* src, bool mono, int frames, float g0,
                               float g1);

    // Audio thread: one voice's block (AudioEngineVoices.cpp).
    // A voice's rendered block: `frames` stereo, or mono to be mixed to both sides; or, for a
    // decoded clip played as it stands, its own 16-bit `samples`, each worth `scale`.
    struct Rendered {
        const float* frames = nullptr;
        const int16_t* samples = nullptr;
        float scale = 1.0f;
        bool mono = false;
    };
    // Renders a voice's block into `dst`, or with `mayPoint` possibly just points at its input
    // frames; false while a stream waits for its decoder.
    bool RenderVoice(Voice& v, int frames, float* dst, bool mayPoint, Rendered& result);
    // What the block reads and which way it is made; how far it moved the read head.
    struct BlockPlan;
    struct HeadMove {
        int64_t frames = 0;  // whole input frames
        double frac = 0.0;   // the head's fraction after them
    };
    static BlockPlan PlanBlock(const Voice& v, int frames, bool mayPoint);
    const float* GatherStream(Voice& v, const BlockPlan& plan);  // null: the decoder is behind
    const float* ConvertSamples(const Voice& v, const BlockPlan& plan);
    static HeadMove PointAtSamples(const Voice& v, const BlockPlan& plan, int frames,
                                   Rendered& result);
    static HeadMove CopyOnGrid(const float* in, const BlockPlan& plan, double frac, int frames,
                               float* dst, bool mayPoint, Rendered& result);
    HeadMove ResampleSinc(const float* in, const BlockPlan& plan, double frac, int frames,
                          float* dst);
    static HeadMove ResampleCubic(const float* in, const BlockPlan& plan, double frac, int frames,
                                  float* dst);
    static void AdvanceHead(Voice& v, const BlockPlan& plan, HeadMove move);
    void ApplyFilter(Voice& v, float* buf, int frames);

    // Audio thread: what the main thread reads back (AudioEngineReadBack.cpp).
    void Publish(int index, const Voice& v);
    void PublishPositions();
    void PushHistory(const float* out, int frames);
    // The latest output, delayed as asked, into the history buffer the spectrum reads next.
    void TakeHistory();
    // The back history buffer, just written, becomes the fresh one the spectrum reads.
    void HandOverHistory();
    void TapOutput(const float* out, int frames);

    Config config_;
    StreamDecoder decoder_;
    SpscQueue<Command> commands_;

    // Main thread state.
    std::vector<MainVoice> mainVoices_;
    std::vector<Retired> retired_;
    // Songs started and dropped this frame, in order, handed to the decoder by EndFrame().
    struct StreamChange {
        std::shared_ptr<StreamReader> reader;
        bool add;
    };
    std::vector<StreamChange> streamChanges_;
    bool wakeDecoder_ = false;
    struct MainGroup {
        bool used = false;
        int depth = 0;
    };
    std::vector<MainGroup> mainGroups_;
    bool queueOverflowReported_ = false;
    std::unique_ptr<Spectrum> spectrum_;

    // Shared, atomically.
    std::unique_ptr<Published[]> published_;
    bool latched_ = false;           // driven by frames: the main thread reads what Latch() took
    std::vector<Seen> latchedSeen_;  // main thread
    int latchedActive_ = 0;
    bool historyPending_ = false;  // latched: a render left history for Latch()
    std::array<History, 3> history_;
    std::atomic<int> historyMiddle_{1};  // index | 4 when fresh
    int historyBack_ = 0;                // audio thread
    int historyFront_ = 2;               // main thread
    std::unique_ptr<SampleRing> tap_;
    Limiter limiter_;
    std::atomic<int64_t> tapDropped_{0};
    bool tapDropReported_ = false;
    std::atomic<int> active_{0};

    // Audio thread state.
    std::vector<Voice> voices_;
    std::vector<Group> groups_;
    std::vector<float> buses_;   // maxGroups x block, stereo
    std::vector<float> direct_;  // ungrouped voices
    std::vector<float> voiceBuf_;
    std::vector<float> scratch_;    // gathered input frames of one voice
    std::vector<float> planar_;     // the same split into left and right halves (the sinc's input)
    std::vector<float> recent_[2];  // kRecent frames of each channel, a ring
    int recentPos_ = 0;
    int spectrumDelay_ = 0;
    int maxDepth_ = 0;
    float masterGain_ = 1.0f, masterTarget_ = 1.0f;
    bool paused_ = false;
};

}  // namespace platform
