#pragma once
// Input by frame: --record writes every input event the engine applied, with the frame it was
// applied in and the run's seed and frame rate; --replay feeds a recording back in, so a
// headless replay of the same build repeats the run exactly.
//
// File format (text, one record per line):
//   pulsehop-replay 1
//   seed <n>
//   fps <n>
//   <frame> <type> <x> <y> <key>      type: down move up cancel keydown keyup
//   dt <frame> <seconds>              a window run's real frame time (headless runs use 1/fps)
//   frames <n>                        the length of the recorded run, last
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Input.h"

namespace app {

class ReplayRecorder {
public:
    bool Open(const std::string& path, uint64_t seed, int fps, std::string& error);
    // Called by the engine's input observer with the events applied to `frame`.
    void Record(int64_t frame, const std::vector<platform::InputEvent>& events);
    void RecordFrameTime(int64_t frame, double dt);
    void Close(int64_t frames);

private:
    std::ofstream out_;
};

class ReplayPlayer {
public:
    bool Load(const std::string& path, std::string& error);
    uint64_t seed() const { return seed_; }
    int fps() const { return fps_; }
    // Queues the events recorded for `frame` (call before the engine steps that frame).
    void Feed(int64_t frame);
    bool finished() const { return next_ >= events_.size(); }
    // Frames the recorded run lasted (0 when the recording was cut short).
    int64_t frames() const { return frames_; }
    // The recorded frame time of `frame`, or 1/fps.
    double FrameTime(int64_t frame) const;

private:
    struct Entry {
        int64_t frame;
        platform::InputEvent event;
    };
    std::vector<Entry> events_;
    std::vector<double> dts_;  // by frame, from 1; empty for headless recordings
    size_t next_ = 0;
    uint64_t seed_ = 0;
    int fps_ = 40;
    int64_t frames_ = 0;
};

}  // namespace app
