#include "game/visual/GameQualitySetting.h"

#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Stats.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/store/PlayerPrefs.h"

namespace game {

using namespace platform;

namespace {
int gScreenW = 0, gScreenH = 0;
int gAppliedW = 0, gAppliedH = 0;

float ScaleOf(GameQualitySetting::Quality q) {
    switch (q) {
        case GameQualitySetting::Quality::Medium:
            return 0.9f;
        case GameQualitySetting::Quality::Low:
            return 0.75f;
        default:
            return 1.0f;  // High, and anything the store should not hold
    }
}

// Nearest integer, halves to the even neighbour (the default rounding mode).
int RoundHalfEven(float f) {
    return static_cast<int>(std::nearbyint(f));
}
}  // namespace

GameQualitySetting::Quality GameQualitySetting::CurrentQuality() {
    return static_cast<Quality>(PlayerPrefs::GetInt(PP_quality, static_cast<int>(Quality::Low)));
}

void GameQualitySetting::SetCurrentQuality(int value) {
    // Always a level 0..2, even from a value altered outside the game.
    int n = static_cast<int>(Quality::Count);
    PlayerPrefs::SetInt(PP_quality, ((value % n) + n) % n);
}

void GameQualitySetting::screenSize(int& w, int& h) {
    if (!screenSizeInited) {
        // The native size, taken once: every level scales this, never an already reduced one.
        gScreenW = Screen::width;
        gScreenH = Screen::height;
        screenSizeInited = true;
    }
    w = gScreenW;
    h = gScreenH;
}

void GameQualitySetting::ResolutionFor(Quality q, int w, int h, int& outW, int& outH) {
    float s = ScaleOf(q);
    outW = RoundHalfEven(static_cast<float>(w) * s);
    outH = RoundHalfEven(static_cast<float>(h) * s);
}

void GameQualitySetting::RefreshResolution() {
    int w = 0, h = 0;
    screenSize(w, h);
    Quality q = CurrentQuality();
    ResolutionFor(q, w, h, gAppliedW, gAppliedH);
    if (Application::platform == RuntimePlatform::Android) {
        // A phone changes its surface size, always full screen.
        Screen::SetResolution(gAppliedW, gAppliedH, true);
    } else {
        // A desktop window keeps its size and mode; the renderer draws at the reduced size
        // and scales the frame up, which saves the same fill work.
        RenderSettings::resolutionScale = ScaleOf(q);
    }
    Stats::SetProvider("quality", [] {
        return nlohmann::json{{"level", static_cast<int>(CurrentQuality())},
                              {"width", gAppliedW},
                              {"height", gAppliedH},
                              {"resolutionScale", RenderSettings::resolutionScale}};
    });
}

void GameQualitySetting::SwitchQuality() {
    SetCurrentQuality(static_cast<int>(CurrentQuality()) - 1);
    RefreshResolution();
}

void GameQualitySetting::appliedResolution(int& w, int& h) {
    w = gAppliedW;
    h = gAppliedH;
}

}  // namespace game
