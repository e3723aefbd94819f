#pragma once
// Figures a run reports with --stats. Services add their own fields by name; the runner
// collects them into one JSON object at the end of the run.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

class Stats {
  public:
    // A provider that returns a discarded value (nlohmann::json::value_t::discarded) leaves its
    // field out of this run's figures.
    using Provider = std::function<nlohmann::json()>;
    static void SetProvider(const std::string& field, Provider p);
    static void RemoveProvider(const std::string& field);
    static nlohmann::json Collect();

    // Milliseconds since the kernel started this process (its exec), from the start time in
    // /proc/self/stat. That start time is kept in clock ticks (10 ms on most kernels), so the
    // figure can read up to one tick high. Negative where it cannot be read.
    static double MillisecondsSinceProcessStart();
};

}  // namespace platform
