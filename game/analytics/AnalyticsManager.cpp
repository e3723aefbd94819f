/*
 * Hands game events and user properties to the installed service, or to the local sink when none
 * is installed. The custom event overloads all end in the pointer one, which converts each value
 * through ToParameter into the shared list `parameters` and passes that list on, with gSending
 * held for the whole time. User properties and the two tutorial events touch neither the list nor
 * the flag. Exceptions from the service stop here, so callers need no handling of their own.
 */
#include "game/analytics/AnalyticsManager.h"

#include <exception>
#include <sstream>

#include "game/analytics/LocalAnalyticsSink.h"
#include "platform/core/Debug.h"

namespace game {

namespace {

// Not owned: whoever installs a service keeps it alive until it is replaced or reset. Null selects
// the local sink.
AnalyticsService* gService = nullptr;
// The shared parameter list makes a custom event non-reentrant; a service that called back
// into the facade would otherwise send a mix of two events.
bool gSending = false;

// The text form of a value that is sent as text.
struct TextForm {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(bool b) const { return b ? "True" : "False"; }
    // A plain char is sent as the character itself, so 'A' gives "A", while the signed and
    // unsigned char forms below give numbers.
    std::string operator()(char c) const { return std::string(1, c); }
    std::string operator()(signed char c) const { return std::to_string(static_cast<int>(c)); }
    std::string operator()(unsigned char c) const {
        return std::to_string(static_cast<unsigned>(c));
    }
    std::string operator()(long double d) const {
        std::ostringstream os;
        // std::to_string would print six decimals and turn 1e-9 into 0.000000; 17 significant
        // digits keep small values.
        os.precision(17);
        os << d;
        return os.str();
    }
    template <class T>
    std::string operator()(T n) const {
        // Unsigned types wider than int64_t can hold stay exact this way, since text has no upper
        // limit.
        return std::to_string(n);
    }
};

std::string Text(const AnalyticsValue::Storage& v) {
    return std::visit(TextForm{}, v);
}

void LogFailure(const std::string& what, const std::string& message) {
    platform::Debug::LogError(what + ": " +
                              (message.empty() ? std::string("unknown error") : message));
}

}  // namespace

void AnalyticsManager::SetService(AnalyticsService* s) {
    gService = s;
}

AnalyticsService& AnalyticsManager::service() {
    return gService ? *gService : LocalAnalyticsSink::Instance();
}

AnalyticsParameter AnalyticsManager::ToParameter(const std::string& key,
                                                 const AnalyticsValue& value) {
    const auto& v = value.storage();
    // std::get_if matches the exact stored alternative and converts nothing: 7 held as int becomes
    // the integer 7, while 7u matches no branch and leaves as the text "7".
    if (auto* d = std::get_if<double>(&v)) return {key, *d};
    if (auto* f = std::get_if<float>(&v)) return {key, static_cast<double>(*f)};
    if (auto* i = std::get_if<int>(&v)) return {key, static_cast<int64_t>(*i)};
    // long and long long are separate alternatives even where both have 64 bits, so each needs its
    // own branch.
    if (auto* l = std::get_if<long>(&v)) return {key, static_cast<int64_t>(*l)};
    if (auto* ll = std::get_if<long long>(&v)) return {key, static_cast<int64_t>(*ll)};
    return {key, Text(v)};
}

void AnalyticsManager::LogCustomEvent(const std::string& name) {
    LogCustomEvent(name, nullptr);
}

void AnalyticsManager::LogCustomEvent(const std::string& name, const Parameters& parameterValue) {
    LogCustomEvent(name, &parameterValue);
}

void AnalyticsManager::LogCustomEvent(const std::string& name, const Parameters* parameterValue) {
    const std::string what = "Logging the event \"" + name + "\" to the analytics service failed";
    // The nested event is dropped, not queued, and the return leaves the flag set for the outer
    // event that still owns the list.
    if (gSending) {
        LogFailure(what, "another event is being sent");
        return;
    }
    gSending = true;
    try {
        parameters.clear();
        std::string error;
        bool ok;
        if (!parameterValue || parameterValue->empty()) {
            ok = service().LogEvent(name, std::vector<AnalyticsParameter>{}, error);
        } else {
            for (const auto& [key, value] : *parameterValue) {
                AnalyticsParameter p = ToParameter(key, value);
                bool replaced = false;
                // For A=1, B=2, A=3 the third pass overwrites the first entry, giving A=3, B=2.
                for (auto& existing : parameters)
                    if (existing.name == key) {
                        existing = std::move(p);
                        replaced = true;
                        break;
                    }
                if (!replaced) parameters.push_back(std::move(p));
            }
            // The service takes the vector by value, so it gets a copy and the shared list keeps
            // its contents until the next custom event.
            ok = service().LogEvent(name, parameters, error);
        }
        if (!ok) LogFailure(what, error);
    } catch (const std::exception& e) {
        LogFailure(what, e.what());
    } catch (...) {
        LogFailure(what, {});
    }
    // Placed after the handlers so that a service that throws does not block every later event.
    gSending = false;
}

void AnalyticsManager::LogUserProperties(const std::string& name, const std::string& property) {
    const std::string what =
        "Setting the user data \"" + name + "\" on the analytics service failed";
    try {
        std::string error;
        if (!service().SetUserProperty(name, property, error)) LogFailure(what, error);
    } catch (const std::exception& e) {
        LogFailure(what, e.what());
    } catch (...) {
        LogFailure(what, {});
    }
}

void AnalyticsManager::LogTutorialStart() {
    try {
        std::string ignored;
        // Both the returned result and the error text are dropped, so a failed tutorial event
        // leaves no log line from here.
        service().LogEvent("tutorial_begin", ignored);
    } catch (...) {
    }
}

void AnalyticsManager::LogTutorialComplete() {
    try {
        std::string ignored;
        service().LogEvent("tutorial_complete", ignored);
    } catch (...) {
    }
}

void AnalyticsManager::ResetState() {
    gService = nullptr;
    gSending = false;
    parameters.clear();
    // Runs whichever service was installed, and creates the sink if nothing has used it yet.
    LocalAnalyticsSink::Instance().ResetState();
}

}  // namespace game
