/*
 * Advances a clock through a list of sprites and puts the matching one on a sprite renderer. Play,
 * Pause, Stop and Update change the state and time_; frame() derives the index from time_ alone,
 * and Show() copies that sprite across.
 */
#include "platform/render/VideoPlayer.h"

#include <cmath>

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/SpriteRenderer.h"

namespace platform {

VideoClip VideoClip::FromSprites(std::string_view key, float frameRate) {
    VideoClip c;
    c.frames = Sprites::Sequence(key);
    c.frameRate = frameRate > 0 ? frameRate : 24.0f;
    if (c.frames.empty()) Debug::LogWarning("video clip '" + std::string(key) + "' has no frames");
    return c;
}

SpriteRenderer* VideoPlayer::target() {
    if (!targetRenderer) targetRenderer = GetComponent<SpriteRenderer>();
    return targetRenderer;
}

int VideoPlayer::frame() const {
    if (clip.frames.empty()) return -1;
    int n = static_cast<int>(clip.frames.size());
    int f = static_cast<int>(std::floor(time_ * clip.frameRate));
    // With 10 frames at 24 a second, 0.5 seconds gives f = 12: frame 2 when looping, otherwise 9.
    // Adding n keeps negative times valid, so -1 becomes 9.
    return isLooping ? ((f % n) + n) % n : std::clamp(f, 0, n - 1);
}

void VideoPlayer::Show() {
    if (SpriteRenderer* r = target(); r && !clip.frames.empty())
        r->sprite = clip.frames[static_cast<size_t>(frame())];
}

void VideoPlayer::Play() {
    if (clip.frames.empty()) {
        Debug::LogWarning("video player on '" + name() + "' has no clip to play");
        return;
    }
    playing_ = true;
    paused_ = false;
    Show();
}
void VideoPlayer::Pause() {
    if (playing_) paused_ = true, playing_ = false;
}
void VideoPlayer::Stop() {
    playing_ = paused_ = false;
    time_ = 0;
    Show();
}
void VideoPlayer::SetTime(double t) {
    time_ = std::max(0.0, t);
    Show();
}

void VideoPlayer::Start() {
    if (playOnAwake) Play();
}

void VideoPlayer::Update() {
    if (!playing_) return;
    time_ += static_cast<double>(Time::unscaledDeltaTime) * playbackSpeed;
    double length = clip.frames.size() / static_cast<double>(clip.frameRate);
    if (!isLooping && time_ >= length) {
        // At the full length frame() computes one past the end and clamps it, so the last frame
        // stays on screen.
        time_ = length;
        playing_ = false;
    }
    Show();
}

}  // namespace platform
