#pragma once
// The title's cover of the selected song with its name and creator, kept at the same place
// relative to the screen's left edge on wider screens.
#include <string>

#include "game/PlatformTypes.h"
#include "utility/core/SceneSingleton.h"

namespace game {

class CoverView : public QuokilGames::SceneSingleton<CoverView> {
  public:
    Ref<platform::SpriteRenderer> cover;
    Ref<platform::TextMesh> songNameText;
    Ref<platform::TextMesh> creatorNameText;
    platform::Vector3 pos;

    void SetCover(platform::Sprite* coverSprite, const std::string& songName,
                  const std::string& creatorName);

    // Local x for a base x and a screen ratio: the cover moves left as the screen widens,
    // up to a 3:4 screen.
    static float PositionX(float baseX, float screenRatio);

    void Update() override;
};

}  // namespace game
