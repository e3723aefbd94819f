#pragma once
// The desktop build's analytics service: one JSON object per line appended to
// <data folder>/analytics.jsonl (Application::persistentDataPath), for example
//   {"kind":"event","name":"GameOver","parameters":[{"name":"Score","type":"int","value":12},
//    {"name":"Version","type":"string","value":"4G_1A"}],"time":"2026-12-23T01:30:00.125Z",
//    "session":"5f0c9a1e7b3d2c48","seq":1}
// and {"kind":"user_property","name":...,"value":...,"time":...,"session":...,"seq":...}.
// Parameter types are "string", "int" (64-bit) and "double". Each line is written and the
// file closed before the call returns, so a killed game loses nothing already sent.
//
// Turned off (nothing written, nothing reported) by the stored setting "AnalyticsOff" = 1 or
// the environment variable PULSEHOP_ANALYTICS=off; with no data folder nothing is written either.
// Time stamps come from the engine's wall clock (platform::WallClock).
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "game/analytics/AnalyticsService.h"

namespace game {

class LocalAnalyticsSink : public AnalyticsService {
  public:
    static LocalAnalyticsSink& Instance();

    bool LogEvent(const std::string& name, std::vector<AnalyticsParameter> parameters,
                  std::string& error) override;
    bool LogEvent(const std::string& name, std::string& error) override;
    bool SetUserProperty(const std::string& name, const std::string& property,
                         std::string& error) override;

    static constexpr const char* kOffKey = "AnalyticsOff";
    static constexpr const char* kOffEnv = "PULSEHOP_ANALYTICS";
    static bool IsEnabled();
    // <persistentDataPath>/analytics.jsonl, or empty without a data folder.
    static std::string FilePath();

    const std::string& session() const { return session_; }
    int linesWritten() const { return linesWritten_; }
    int writesFailed() const { return writesFailed_; }

    void ResetState();

  private:
    LocalAnalyticsSink();
    // Stamps `line` with time, session and sequence number and appends it.
    bool Append(nlohmann::ordered_json& line, std::string& error);

    std::string session_;
    int64_t seq_ = 0;
    int linesWritten_ = 0;
    int writesFailed_ = 0;
};

}  // namespace game
