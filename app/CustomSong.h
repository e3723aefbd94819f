#pragma once
// --song FILE: the player's own song in place of the themes' music. The file is loaded once
// through the game's song loader; while it is loaded every theme plays it (the music player's
// source is switched to it whenever a theme sets its own song), so the spectrum, the beat and
// the visuals follow the player's music.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Engine.h"

namespace platform {
class AudioClip;
}

namespace app {

class CustomSong : public platform::EngineSystem {
  public:
    explicit CustomSong(std::string path) : path_(std::move(path)) {}
    void OnAfterLateUpdate() override;
    bool failed() const { return failed_; }
    // A replay puts the song on in the frame the recorded run did (a window run's decode took
    // as long as it took); until then a clip that is already decoded waits.
    void HoldUntil(std::optional<int64_t> frame) { holdUntil_ = frame; }
    // The frame the song was put on, once it was.
    std::optional<int64_t> arrivedFrame() const { return arrived_; }

  private:
    std::string path_;
    bool requested_ = false;
    bool failed_ = false;
    std::shared_ptr<platform::AudioClip> clip_;
    std::optional<int64_t> holdUntil_;
    std::optional<int64_t> arrived_;
};

}  // namespace app
