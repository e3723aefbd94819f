#include "game/title/WatchBestRunButton.h"

#include <filesystem>

#include "game/music/Music.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider2D.h"

namespace game {

using namespace platform;

std::string WatchBestRunButton::PathFor(const std::string& dataFolder, int song) {
    return (std::filesystem::path(dataFolder) / "best-runs" / ("song" + std::to_string(song) + ".rec")).string();
}

void WatchBestRunButton::Update() {
    Music* music = Music::player.get();
    const int song = music ? music->que : 0;
    // Files change only at a game over, which leaves the title: a look per song chosen is enough.
    if (song != checkedSong_) {
        checkedSong_ = song;
        std::error_code ec;
        const std::string& folder = Application::persistentDataPath;
        available_ = song > 0 && !folder.empty() && std::filesystem::is_regular_file(PathFor(folder, song), ec);
        if (label) label->color.a = available_ ? 0.85f : 0.0f;
        if (BoxCollider2D* area = GetComponent<BoxCollider2D>()) area->SetEnabled(available_);
    }
}

void WatchBestRunButton::Released() {
    if (available_ && checkedSong_ > 0) requested = checkedSong_;
}

}  // namespace game
