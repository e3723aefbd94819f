#pragma once
// The play screen's overlays that the run reaches: the tutorial page and tap hint, the
// continue offer, the pause screen.
#include "game/ui/ContinueButton.h"
#include "game/ui/ContinuePanel.h"
#include "game/ui/GamePlayBackButton.h"
#include "game/ui/GamePlayPauseButton.h"
#include "game/ui/GamePlayPauseFilter.h"
#include "game/ui/SimpleScaleTweener.h"
#include "game/ui/TutorialBackButton.h"
#include "game/ui/TutorialButton.h"
#include "game/ui/TutorialText.h"
