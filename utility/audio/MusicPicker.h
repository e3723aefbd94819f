#pragma once
// MusicPicker: loads an audio file of the player's own from local storage into a playable
// clip, without blocking the frame, and hands the clip (or none after an error) to a callback.
#include <functional>
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Coroutine.h"
#include "utility/core/SceneSingleton.h"

namespace QuokilGames {

class MusicPicker : public SceneSingleton<MusicPicker> {
  public:
    using ClipAction = std::function<void(std::shared_ptr<platform::AudioClip>)>;

    // Starts LoadMusicTask on the singleton; several loads may run at once.
    static platform::Coroutine LoadMusic(const std::string& filePath, ClipAction action);
    // Requests "file://" + filepath as an MP3 clip, waits for it, logs a failure, and calls
    // `action` with the clip (null after an error).
    platform::Routine LoadMusicTask(std::string filepath, ClipAction action);
    // Installing a chosen song is not offered yet.
    static void SetCustomSong() {}

    std::shared_ptr<platform::AudioClip> currentClip;
};

}  // namespace QuokilGames
