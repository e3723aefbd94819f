/*
 * Supplies the timer settings from the first source that has them: an asset registered in memory,
 * the JSON file, or the defaults. Load returns a copy, so a later RegisterAsset does not reach
 * settings already handed out.
 */
#include "utility/timer/GlobalTimerSetting.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/Assets.h"
#include "platform/core/Debug.h"

namespace QuokilGames {

namespace {
std::optional<GlobalTimerSetting>& Registered() {
    // Built on first use, so registration works even from another file's static initialiser.
    static std::optional<GlobalTimerSetting> asset;
    return asset;
}
}  // namespace

// Passing nullopt clears the registered asset, and Load turns to the file again.
void GlobalTimerSetting::RegisterAsset(std::optional<GlobalTimerSetting> setting) {
    Registered() = setting;
}

GlobalTimerSetting GlobalTimerSetting::Load() {
    if (Registered()) return *Registered();
    GlobalTimerSetting setting;
    const std::string relative = "GlobalTimerSetting.json";
    if (!platform::Assets::Exists(relative)) return setting;
    std::ifstream in(platform::Assets::Path(relative));
    // The false argument turns off exceptions; bad input comes back as a discarded value, tested
    // next.
    nlohmann::json data = nlohmann::json::parse(in, nullptr, false);
    if (data.is_discarded() || !data.is_object()) {
        platform::Debug::LogWarning("GlobalTimerSetting: " + relative +
                                    " is not a JSON object; using defaults");
        return setting;
    }
    // Each field falls back by itself: 60.0 or "60" is not a JSON integer and leaves the default.
    if (auto it = data.find("RegulateRateIfDelta"); it != data.end() && it->is_number_integer())
        setting.RegulateRateIfDelta = it->get<int>();
    if (auto it = data.find("refreshTimeMethod"); it != data.end() && it->is_number_integer()) {
        const int method = it->get<int>();
        if (method == 0 || method == 1)
            setting.refreshTimeMethod = static_cast<RefreshTimeMethod>(method);
    }
    return setting;
}

}  // namespace QuokilGames
