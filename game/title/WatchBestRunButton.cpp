/*
 * Offers playback of the selected song's best recording. Update looks for the file when the
 * selection changes and shows or hides the label and tap area to match. Released turns a tap into
 * a static request, using the path or song number that Update stored, so it does not look at the
 * disk again.
 */
#include "game/title/WatchBestRunButton.h"

#include <filesystem>

#include "game/custom/CustomSongs.h"
#include "game/music/Music.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider2D.h"

namespace game {

using namespace platform;

std::string WatchBestRunButton::PathFor(const std::string& dataFolder, int song) {
    return (std::filesystem::path(dataFolder) / "best-runs" /
            ("song" + std::to_string(song) + ".rec"))
        .string();
}

std::string WatchBestRunButton::PathForCustom(const std::string& dataFolder,
                                              const std::string& hash) {
    return (std::filesystem::path(dataFolder) / "best-runs" / ("custom-" + hash + ".rec")).string();
}

void WatchBestRunButton::Update() {
    Music* music = Music::player.get();
    const int song = music ? music->que : 0;
    const std::string custom =
        CustomSongs::IsActive() ? CustomSongs::active->entry.hash : std::string();
    // Files change only at a game over, which leaves the title: a look per song chosen is enough.
    if (song != checkedSong_ || custom != checkedCustom_) {
        // The stored song starts at -1, which differs from the 0 used without a music player, so
        // the first Update looks too.
        checkedSong_ = song;
        checkedCustom_ = custom;
        std::error_code ec;
        const std::string& folder = Application::persistentDataPath;
        path_ = folder.empty()   ? std::string()
                : custom.empty() ? PathFor(folder, song)
                                 : PathForCustom(folder, custom);
        // Song 0 has no recording. With the error code argument, a failed file query yields false
        // instead of throwing.
        available_ = (song > 0 || !custom.empty()) && !path_.empty() &&
                     std::filesystem::is_regular_file(path_, ec);
        if (label) label->color.a = available_ ? 0.85f : 0.0f;
        if (BoxCollider2D* area = GetComponent<BoxCollider2D>()) area->SetEnabled(available_);
    }
}

void WatchBestRunButton::Released() {
    if (!available_) return;
    // A custom song takes precedence, since a song number may be set at the same time.
    if (!checkedCustom_.empty())
        requestedPath = path_;
    else if (checkedSong_ > 0)
        requested = checkedSong_;
}

}  // namespace game
