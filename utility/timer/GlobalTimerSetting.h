#pragma once
// Tuning of GlobalTimer, an authored asset at the resource path "GlobalTimerSetting"
// (assets/GlobalTimerSetting.json: {"RegulateRateIfDelta": 60, "refreshTimeMethod": 1}).
#include <memory>
#include <optional>

namespace QuokilGames {

enum class RefreshTimeMethod : int {
    SystemDateTime = 0,  // read the system clock every frame
    FrameDeltaTime = 1,  // add the frame time every frame
};

struct GlobalTimerSetting {
    // Seconds of game time between forced re-synchronisations with the system clock.
    int RegulateRateIfDelta = 60;
    RefreshTimeMethod refreshTimeMethod = RefreshTimeMethod::FrameDeltaTime;

    // The asset: one registered in memory (content, tests), else the data file, else the
    // defaults, silently.
    static GlobalTimerSetting Load();
    static void RegisterAsset(std::optional<GlobalTimerSetting> setting);
};

}  // namespace QuokilGames
