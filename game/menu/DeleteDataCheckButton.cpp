#include "game/menu/DeleteDataCheckButton.h"

#include "game/gameplay/LevelDesign.h"
#include "game/gameplay/ScenePreloader.h"
#include "game/music/Music.h"
#include "game/music/SoundVolumes.h"
#include "game/progression/TrophyManager.h"
#include "game/visual/GameQualitySetting.h"

namespace game {

void DeleteDataCheckButton::EraseAll() {
    TrophyManager::ClearStorage();
    LevelDesign::score = 0;
    LevelDesign::hotspotCount = 0;
    // The music player and the render settings outlive the reload: bring them in line with
    // the erased store, or a muted song would stay silent under an unmuted icon and the
    // picture would keep a quality level the options page no longer shows.
    if (Music* m = Music::player) m->RereshMuteState();
    SoundVolumes::Apply();  // the volumes back to full
    GameQualitySetting::RefreshResolution();
}

void DeleteDataCheckButton::Released() {
    EraseAll();
    ScenePreloader::LoadScene(kTitleScene, true);
}

}  // namespace game
