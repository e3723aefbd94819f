#pragma once
// What each finished run came to, for --stats and the tests: one record per game over.
#include <cstdint>
#include <string>
#include <vector>

namespace game {

struct RunRecord {
    int score = 0;
    int hotSpots = 0;
    bool continued = false;
    bool interrupted = false;
    int64_t frames = 0;  // engine frames from the run's set-up to its game over
    int song = 0;
    std::string custom;  // the content hash of a player's own song, empty for the nine
};

class RunHistory {
  public:
    static inline std::vector<RunRecord> runs;
    static inline int64_t runStartFrame = 0;
    static inline int beats = 0;  // beat colour switches
};

}  // namespace game
