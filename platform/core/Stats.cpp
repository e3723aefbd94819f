#include "platform/core/Stats.h"

#include <map>

namespace platform {

namespace {
std::map<std::string, Stats::Provider>& Providers() {
    static std::map<std::string, Stats::Provider> p;
    return p;
}
}  // namespace

void Stats::SetProvider(const std::string& f, Provider p) { Providers()[f] = std::move(p); }
void Stats::RemoveProvider(const std::string& f) { Providers().erase(f); }

nlohmann::json Stats::Collect() {
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, p] : Providers()) j[k] = p();
    return j;
}

}  // namespace platform
