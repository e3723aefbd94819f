#include "platform/audio/NullAudioDevice.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioFormat.h"

namespace platform {

bool NullAudioDevice::Start(RenderCallback render, std::string&) {
    render_ = std::move(render);
    return true;
}

void NullAudioDevice::Stop() {
    render_ = nullptr;
}

int NullAudioDevice::bufferFrames() const {
    return kAudioMaxBlock;
}

int NullAudioDevice::Pull(double seconds) {
    if (!render_ || !(seconds > 0.0)) {
        buffer_.clear();
        return 0;
    }
    // Frames are counted from the total elapsed time, so the fractions of a frame carry over
    // exactly; the small tolerance absorbs rounding in sums like 7 x 1/7 s.
    // A frame that took minutes (a debugger stop) is not worth minutes of catch-up audio.
    seconds = std::min(seconds, 10.0);
    elapsed_ += seconds;
    auto target = static_cast<int64_t>(std::floor(elapsed_ * kAudioSampleRate + 1e-6));
    int frames = static_cast<int>(target - frames_);
    buffer_.resize(static_cast<size_t>(frames) * 2);
    if (frames > 0) render_(buffer_.data(), frames);
    frames_ += frames;
    return frames;
}

}  // namespace platform
