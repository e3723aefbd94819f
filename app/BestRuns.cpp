/*
 * Keeps the highest-scoring run of each song on disk as a replayable recording. After each frame,
 * the runs newly added to the shared run history are compared with their song's best, which is
 * read from its file once and then remembered by path. A run that beats it is written out from the
 * session's recording.
 */
#include "app/BestRuns.h"

#include <cstdio>

#include "game/general/RunHistory.h"
#include "game/title/WatchBestRunButton.h"

namespace app {

std::string BestRuns::PathFor(const std::string& dataFolder, int song) {
    return game::WatchBestRunButton::PathFor(dataFolder, song);
}

std::string BestRuns::PathFor(const std::string& dataFolder, const game::RunRecord& run) {
    return run.custom.empty() ? PathFor(dataFolder, run.song)
                              : game::WatchBestRunButton::PathForCustom(dataFolder, run.custom);
}

// A song without a usable file is remembered as -1, so even a first run scoring 0 is kept.
int BestRuns::BestOf(const game::RunRecord& run) {
    const std::string path = PathFor(folder_, run);
    auto it = best_.find(path);
    if (it != best_.end()) return it->second;
    // A file that is missing, damaged or from another version holds no best to beat.
    ReplayPlayer kept;
    std::string ignored;
    int best = -1;
    if (kept.Load(path, ignored) && kept.best() && kept.best()->song == run.song)
        best = kept.best()->score;
    return best_[path] = best;
}

void BestRuns::AfterFrame(const ReplayRecorder& session, int64_t frame) {
    const auto& runs = game::RunHistory::runs;
    if (runs.size() < seenRuns_) seenRuns_ = 0;  // the history was cleared
    for (; seenRuns_ < runs.size(); ++seenRuns_) {
        const game::RunRecord& run = runs[seenRuns_];
        // BestOf comes last so that the cheaper tests spare a file read.
        if (folder_.empty() || !session.isOpen() || run.song < 1 || run.score <= BestOf(run))
            continue;
        // A run of 1200 frames ending at frame 5000 is marked as starting at 3800.
        const std::string text = session.text() + "best " + std::to_string(run.song) + " " +
                                 std::to_string(run.score) + " " +
                                 std::to_string(std::max<int64_t>(0, frame - run.frames)) +
                                 "\nframes " + std::to_string(frame) + "\n";
        std::string error;
        if (!WriteFileAtomically(PathFor(folder_, run), text, error)) {
            std::fprintf(stderr, "pulsehop: the best run of song %d was not kept: %s\n", run.song,
                         error.c_str());
            continue;
        }
        // Updated only after a successful write, so a failed one leaves the old best to beat.
        best_[PathFor(folder_, run)] = run.score;
        ++saved_;
    }
}

}  // namespace app
