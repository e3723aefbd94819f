#include "app/BestRuns.h"

#include <cstdio>

#include "game/general/RunHistory.h"
#include "game/title/WatchBestRunButton.h"

namespace app {

std::string BestRuns::PathFor(const std::string& dataFolder, int song) {
    return game::WatchBestRunButton::PathFor(dataFolder, song);
}

int BestRuns::BestOf(int song) {
    auto it = best_.find(song);
    if (it != best_.end()) return it->second;
    // A file that is missing, damaged or from another version holds no best to beat.
    ReplayPlayer kept;
    std::string ignored;
    int best = -1;
    if (kept.Load(PathFor(folder_, song), ignored) && kept.best() && kept.best()->song == song) best = kept.best()->score;
    return best_[song] = best;
}

void BestRuns::AfterFrame(const ReplayRecorder& session, int64_t frame) {
    const auto& runs = game::RunHistory::runs;
    if (runs.size() < seenRuns_) seenRuns_ = 0;  // the history was cleared
    for (; seenRuns_ < runs.size(); ++seenRuns_) {
        const game::RunRecord& run = runs[seenRuns_];
        if (folder_.empty() || !session.isOpen() || run.song < 1 || run.score <= BestOf(run.song)) continue;
        const std::string text = session.text() + "best " + std::to_string(run.song) + " " + std::to_string(run.score) +
                                 " " + std::to_string(std::max<int64_t>(0, frame - run.frames)) + "\nframes " +
                                 std::to_string(frame) + "\n";
        std::string error;
        if (!WriteFileAtomically(PathFor(folder_, run.song), text, error)) {
            std::fprintf(stderr, "pulsehop: the best run of song %d was not kept: %s\n", run.song, error.c_str());
            continue;
        }
        best_[run.song] = run.score;
        ++saved_;
    }
}

}  // namespace app
