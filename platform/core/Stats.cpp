#include "platform/core/Stats.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>

namespace platform {

namespace {
std::map<std::string, Stats::Provider>& Providers() {
    static std::map<std::string, Stats::Provider> p;
    return p;
}
}  // namespace

void Stats::SetProvider(const std::string& f, Provider p) {
    Providers()[f] = std::move(p);
}
void Stats::RemoveProvider(const std::string& f) {
    Providers().erase(f);
}

double Stats::MillisecondsSinceProcessStart() {
    std::FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f) return -1;
    char buf[1024];
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    // The command name (field 2) is in parentheses and may hold spaces: count from after it.
    const char* p = std::strrchr(buf, ')');
    if (!p) return -1;
    unsigned long long startTicks = 0;
    // Fields 3 to 21 precede the start time (field 22).
    if (std::sscanf(
            p + 1,
            " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
            &startTicks) != 1)
        return -1;
    const long hz = sysconf(_SC_CLK_TCK);
    timespec now{};
    // The kernel counts the start time from boot, suspend included.
    if (hz <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
    const double nowMs =
        static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    return nowMs - static_cast<double>(startTicks) * 1e3 / static_cast<double>(hz);
}

nlohmann::json Stats::Collect() {
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, p] : Providers())
        if (nlohmann::json v = p(); !v.is_discarded()) j[k] = std::move(v);
    return j;
}

}  // namespace platform
