#pragma once
// "Watch best run" on the title's song card: shown while the selected song has a best run kept
// in the data folder. A tap asks the executable to play it back: a replay starts the game
// afresh from the recording, which only the executable can do; it clears the request.
#include <string>

#include "game/ui/UIButton.h"
#include "platform/render/TextMesh.h"

namespace game {

class WatchBestRunButton : public UIButton {
  public:
    // Where the best run of `song` is kept: <data folder>/best-runs/song<N>.rec.
    static std::string PathFor(const std::string& dataFolder, int song);
    // A song of the player's own, by its content hash: <data folder>/best-runs/custom-<hash>.rec.
    static std::string PathForCustom(const std::string& dataFolder, const std::string& hash);
    // The song whose best run was asked for, 0 for none; for a song of the player's own, its
    // recording's path instead.
    static inline int requested = 0;
    static inline std::string requestedPath;

    Ref<platform::TextMesh> label;

    void Update() override;
    void Released() override;
    bool available() const { return available_; }

  private:
    int checkedSong_ = -1;
    std::string checkedCustom_;
    std::string path_;
    bool available_ = false;
};

}  // namespace game
