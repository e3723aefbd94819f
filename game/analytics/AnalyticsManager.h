#pragma once
// Static facade over the analytics service. A game event is a name and an ordered set of named
// values of any type; each value is turned into one of the service's three parameter kinds by
// its exact type:
//   double, float                        -> double (the float widened)
//   int (32-bit), long / long long (64)  -> 64-bit integer
//   anything else (text, bool, char, unsigned or short integers, long double, enumerations)
//                                        -> text, the value's own text form (bool: "True"/"False";
//                                           an enumeration: its number)
//   no value                             -> empty text
// Every failure is caught and logged here, so analytics can never interrupt play.
//
// AnalyticsManager::LogCustomEvent("GameOver", {{"Score", score}, {"Version", "4G_1A"}});
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "game/analytics/AnalyticsService.h"

namespace game {

class AnalyticsValue {
  public:
    using Storage =
        std::variant<std::monostate, std::string, bool, char, signed char, unsigned char, short,
                     unsigned short, int, unsigned int, long, unsigned long, long long,
                     unsigned long long, float, double, long double>;

    AnalyticsValue() = default;  // no value
    AnalyticsValue(std::nullptr_t) {}
    AnalyticsValue(const char* text) {
        if (text) value_ = std::string(text);
    }
    AnalyticsValue(std::string text) : value_(std::move(text)) {}
    AnalyticsValue(std::string_view text) : value_(std::string(text)) {}
    template <class T>
    requires std::is_arithmetic_v<T> && requires { Storage(std::in_place_type<T>, T{}); }
    AnalyticsValue(T v) : value_(std::in_place_type<T>, v) {}
    template <class E>
    requires std::is_enum_v<E> AnalyticsValue(E e)
        : value_(
              std::to_string(static_cast<long long>(static_cast<std::underlying_type_t<E>>(e)))) {}

    const Storage& storage() const { return value_; }

  private:
    Storage value_;
};

class AnalyticsManager {
  public:
    // In enumeration order; a key given twice keeps its first place and takes the later value,
    // as a dictionary would.
    using Parameters = std::vector<std::pair<std::string, AnalyticsValue>>;

    // Sent with no parameters.
    static void LogCustomEvent(const std::string& name);
    // An absent (nullptr) or empty set sends the event with no parameters.
    static void LogCustomEvent(const std::string& name, const Parameters* parameterValue);
    static void LogCustomEvent(const std::string& name, const Parameters& parameterValue);
    static void LogUserProperties(const std::string& name, const std::string& property);
    static void LogTutorialStart();
    static void LogTutorialComplete();

    // The typed parameter of one value, by the rule above.
    static AnalyticsParameter ToParameter(const std::string& key, const AnalyticsValue& value);

    // Reused by every custom event; emptied at the start of each.
    static inline std::vector<AnalyticsParameter> parameters;

    // The service behind the facade: the local sink unless another one is installed.
    static void SetService(AnalyticsService* service);
    static AnalyticsService& service();
    static void ResetState();
};

}  // namespace game
