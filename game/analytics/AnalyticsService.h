#pragma once
// The contract of the analytics service as the game uses it: an event by name with an array of
// typed parameters (possibly empty), an event by name alone, and a user property. A call that
// cannot record what it was given returns false and says why in `error`; the game relies on
// nothing else. The desktop build writes to LocalAnalyticsSink.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace game {

struct AnalyticsParameter {
    std::string name;
    // Exactly one of the service's three kinds: text, 64-bit integer, double.
    std::variant<std::string, int64_t, double> value;

    bool operator==(const AnalyticsParameter&) const = default;
};

class AnalyticsService {
  public:
    virtual ~AnalyticsService() = default;
    virtual bool LogEvent(const std::string& name, std::vector<AnalyticsParameter> parameters,
                          std::string& error) = 0;
    virtual bool LogEvent(const std::string& name, std::string& error) = 0;
    virtual bool SetUserProperty(const std::string& name, const std::string& property,
                                 std::string& error) = 0;
};

}  // namespace game
