#pragma once
// Figures a run reports with --stats. Services add their own fields by name; the runner
// collects them into one JSON object at the end of the run.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

class Stats {
public:
    using Provider = std::function<nlohmann::json()>;
    static void SetProvider(const std::string& field, Provider p);
    static void RemoveProvider(const std::string& field);
    static nlohmann::json Collect();
};

}  // namespace platform
