#pragma once

// The game's statics as a fresh launch has them, for fixtures that load the game's own scenes.
// Header-only: test_support links only the engine, and every user of this links the game.

#include "game/analytics/AnalyticsManager.h"
#include "game/gameplay/PlayerController.h"
#include "game/general/AdsManager.h"
#include "game/general/AssetHolder.h"
#include "game/general/RunHistory.h"
#include "game/progression/ServiceHelper.h"
#include "game/progression/TrophyManager.h"
#include "game/ui/UIManager.h"
#include "platform/store/PlayerPrefs.h"

namespace testing_support {

// An empty in-memory store, no trophies, services or analytics state, no UI pages, the shared
// objects not yet made, a normal body and input open, and no finished runs.
inline void ResetGameState() {
    platform::PlayerPrefs::OpenInMemory();
    game::TrophyManager::ResetState();
    game::ServiceHelper::ResetState();
    game::AnalyticsManager::ResetState();
    game::UIManager::ResetState();
    game::AssetHolder::isInitialized = false;
    game::AdsManager::isBigBody = false;
    game::PlayerController::Playable = true;
    game::RunHistory::runs.clear();
}

}  // namespace testing_support
