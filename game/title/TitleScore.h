#pragma once
// The title's score presentation. A run that beat the best score raises the flag the title's
// record animation reads.
namespace game {

class TitleScore {
public:
    static inline bool isTopScored = false;
};

}  // namespace game
