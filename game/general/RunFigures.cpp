/*
 * Publishes the game's state as named JSON figures. ReportRunFigures hands Stats a function for
 * each name, not a value, so the figures are read from the game's statics when a provider is
 * called. Nothing is copied at registration, and one registration serves as the state changes.
 */
#include "game/general/RunFigures.h"

#include <nlohmann/json.hpp>

#include "game/custom/CustomSongs.h"
#include "game/gameplay/LevelDesign.h"
#include "game/general/RunHistory.h"
#include "platform/core/Stats.h"
#include "platform/store/PlayerPrefs.h"

namespace game {

namespace {

nlohmann::json Runs() {
    // An explicit array, so that no runs gives [] where a default json would give null.
    nlohmann::json runs = nlohmann::json::array();
    for (const RunRecord& r : RunHistory::runs) {
        // Each inner brace is a pair that starts with a string, so nlohmann::json builds an object
        // from the list and not an array of arrays. An element without a string first would change
        // that.
        runs.push_back({{"score", r.score},
                        {"hot_spots", r.hotSpots},
                        {"continued", r.continued},
                        {"interrupted", r.interrupted},
                        {"frames", r.frames},
                        {"song", r.song}});
        // The key is present only when there is something to put in it, so a reader must allow for
        // its absence.
        if (!r.custom.empty()) runs.back()["custom"] = r.custom;
    }
    return runs;
}

// The player's own songs: the list as last read, and the chosen one with its measure.
nlohmann::json MyMusic() {
    nlohmann::json mine = nlohmann::json::array();
    for (const CustomSongEntry& e : CustomSongs::entries)
        mine.push_back({{"name", e.Name()},
                        {"file", e.fileName},
                        {"artist", e.artist},
                        {"playable", e.playable},
                        {"problem", e.problem},
                        {"hash", e.hash},
                        {"best", CustomSongs::BestOf(e.hash)}});
    return mine;
}

// Left out of the figures while none of the player's own songs is chosen.
nlohmann::json ChosenSong() {
    const auto& a = CustomSongs::active;
    // Discarded is the library's mark for no value at all, distinct from null, which would still
    // be a value.
    if (!a) return nlohmann::json(nlohmann::json::value_t::discarded);
    return {{"name", a->entry.Name()},
            {"hash", a->entry.hash},
            {"theme", a->look.theme},
            {"hue", a->look.hue},
            {"tempo", a->look.tempo},
            {"loudness", a->look.loudness},
            {"gain", a->look.gain},
            {"beats", a->look.beats.size()},
            {"best", CustomSongs::BestOf(a->entry.hash)}};
}

}  // namespace

void ReportRunFigures() {
    using platform::Stats;
    // These names are the keys by which a reader finds each figure, so renaming one breaks whoever
    // looks it up.
    Stats::SetProvider("runs", Runs);
    Stats::SetProvider("score_now", [] { return nlohmann::json(LevelDesign::score); });
    Stats::SetProvider("best_score",
                       [] { return nlohmann::json(platform::PlayerPrefs::GetInt("Score", 0)); });
    Stats::SetProvider("beats", [] { return nlohmann::json(RunHistory::beats); });
    Stats::SetProvider("my_music", MyMusic);
    Stats::SetProvider("custom_songs_measured",
                       [] { return nlohmann::json(CustomSongs::measuredThisSession); });
    Stats::SetProvider("custom_song", ChosenSong);
}

}  // namespace game
