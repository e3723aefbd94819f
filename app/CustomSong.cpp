#include "app/CustomSong.h"

#include <cstdio>
#include <filesystem>

#include "game/music/Music.h"
#include "game/visual/ThemeManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "utility/audio/MusicPicker.h"

namespace app {

using namespace platform;

void CustomSong::OnAfterLateUpdate() {
    if (!requested_) {
        requested_ = true;
        std::error_code ec;
        const std::filesystem::path abs = std::filesystem::absolute(path_, ec);
        if (ec || !std::filesystem::is_regular_file(abs, ec)) {
            std::fprintf(stderr, "pulsehop: no song file at %s; the game's own songs play\n",
                         path_.c_str());
            failed_ = true;
            return;
        }
        QuokilGames::MusicPicker::LoadMusic(abs.string(), [this](std::shared_ptr<AudioClip> clip) {
            if (!clip) {
                std::fprintf(
                    stderr,
                    "pulsehop: %s could not be decoded as a song; the game's own songs play\n",
                    path_.c_str());
                failed_ = true;
                return;
            }
            clip_ = std::move(clip);
        });
        return;
    }
    if (!clip_) return;
    const int64_t frame = Engine::Instance().frame();
    if (!arrived_) {
        if (holdUntil_ && frame < *holdUntil_) return;
        arrived_ = frame;
    }
    game::Music* music = game::Music::player;
    AudioSource* source = music ? music->audioSoruce.get() : nullptr;
    if (!source || source->clip() == clip_) return;
    // A theme has just put its own song on: keep the player's instead, from the start.
    for (game::ThemeManager* theme : FindObjectsOfType<game::ThemeManager>()) theme->music = clip_;
    const bool playing = source->isPlaying();
    source->SetClip(clip_);
    if (playing) source->Play();
}

}  // namespace app
