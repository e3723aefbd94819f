#pragma once
// Plays a short clip onto a sprite renderer. A clip is a sequence of frames in a sprite atlas
// (for example "tutorial/frame_" names tutorial/frame_000, frame_001, ... in name order). Time
// runs in real (unscaled) seconds, so a video shown over a paused game still plays.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Sprite.h"

namespace platform {

class SpriteRenderer;

struct VideoClip {
    std::vector<Sprite*> frames;
    float frameRate = 24.0f;
    // Frames from Sprites::Sequence("atlas/prefix"); empty (with a warning) if none are found.
    static VideoClip FromSprites(std::string_view atlasAndPrefix, float frameRate = 24.0f);
};

class VideoPlayer : public Component {
  public:
    VideoClip clip;
    SpriteRenderer* targetRenderer = nullptr;  // null: the sprite renderer on this object
    bool isLooping = false;
    bool playOnAwake = false;
    float playbackSpeed = 1.0f;

    void Play();
    void Pause();
    void Stop();  // back to the first frame, not playing
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    double time() const { return time_; }
    void SetTime(double t);
    int frame() const;
    int frameCount() const { return static_cast<int>(clip.frames.size()); }
    float frameRate() const { return clip.frameRate; }

    void Start() override;
    void Update() override;

  private:
    void Show();
    SpriteRenderer* target();
    bool playing_ = false, paused_ = false;
    double time_ = 0;
};

}  // namespace platform
