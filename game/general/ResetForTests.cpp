/*
 * Puts the game's statics back to their launch values between tests, through a class's own
 * ResetState where it is called here and by writing the fields directly for the others.
 */
#include "game/general/ResetForTests.h"

#include "game/analytics/AnalyticsManager.h"
#include "game/boot/CreditsPageController.h"
#include "game/gameplay/LevelDesign.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/ScenePreloader.h"
#include "game/general/AdsManager.h"
#include "game/general/AssetHolder.h"
#include "game/general/RunHistory.h"
#include "game/progression/AdsFlags.h"
#include "game/progression/ServiceHelper.h"
#include "game/progression/TrophyHintBridge.h"
#include "game/progression/TrophyManager.h"
#include "game/title/SongSwitcher.h"
#include "game/title/TitleScore.h"
#include "game/ui/UIManager.h"
#include "game/visual/CameraRectFixedByBanner.h"
#include "game/visual/GameQualitySetting.h"

namespace game {

void ResetForTests() {
    TrophyManager::ResetState();
    ServiceHelper::ResetState();  // with the local game services and review service
    AnalyticsManager::ResetState();
    AdsFlags::ResetState();
    TrophyHintBridge::play = nullptr;
    UIManager::ResetState();
    // Lets the next AssetHolder to wake build the shared objects again; left true, it would return
    // at once and build nothing.
    AssetHolder::isInitialized = false;
    ScenePreloader::async.reset();
    CreditsPageController::cameFromCredits = false;
    // The whole window, as fractions of its width and height.
    CameraRectFixedByBanner::rect = {0, 0, 1, 1};
    GameQualitySetting::screenSizeInited = false;
    AdsManager::isBigBody = false;
    PlayerController::Playable = true;
    LevelDesign::score = 0;
    LevelDesign::hotspotCount = 0;
    TitleScore::isTopScored = false;
    // AssetHolder::Awake sizes this list afresh when it next builds, so emptying it here is
    // enough.
    SongSwitcher::dot.clear();
    RunHistory::runs.clear();
    RunHistory::runStartFrame = 0;
    RunHistory::beats = 0;
}

}  // namespace game
