#pragma once
// The best run of each song, kept as a recording in the data folder (best-runs/song<N>.rec) to
// watch again: the session's recording up to the run's game over, with the run's song, score
// and first frame. A run replaces its song's file only when it scores more; the file is
// written whole or not at all.
#include <cstdint>
#include <map>
#include <string>

#include "app/Replay.h"
#include "game/general/RunHistory.h"

namespace app {

class BestRuns {
  public:
    // `dataFolder` empty: nothing is kept (a replay, a session without a data folder).
    explicit BestRuns(std::string dataFolder) : folder_(std::move(dataFolder)) {}
    static std::string PathFor(const std::string& dataFolder, int song);
    // A run on a song of the player's own is kept by the song's content hash.
    static std::string PathFor(const std::string& dataFolder, const game::RunRecord& run);
    // Call after each frame: a run that has just ended and beaten its song's best is saved
    // from what `session` has recorded so far.
    void AfterFrame(const ReplayRecorder& session, int64_t frame);
    int saved() const { return saved_; }

  private:
    int BestOf(const game::RunRecord& run);
    std::string folder_;
    size_t seenRuns_ = 0;
    std::map<std::string, int> best_;  // by recording's path, once read
    int saved_ = 0;
};

}  // namespace app
