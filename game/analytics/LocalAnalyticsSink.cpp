/*
 * Turns each event or user property into one JSON object and appends it as a line to the analytics
 * file. The public calls only build the object; Append decides whether to write, adds the stamps
 * and keeps the counters. The switches and the path are looked up again on every call, so a change
 * takes effect from the next line. Being turned off or having no data folder counts as success and
 * uses up no sequence number. The ordered JSON type keeps keys in insertion order, which puts the
 * stamps last.
 */
#include "game/analytics/LocalAnalyticsSink.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>

#include <nlohmann/json.hpp>

#include "platform/core/Application.h"
#include "platform/core/Stats.h"
#include "platform/core/WallClock.h"
#include "platform/store/PlayerPrefs.h"

namespace game {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// A session id of its own: the engine's seeded random source must not be drawn from here, or
// turning analytics off would change a seeded run.
std::string NewSession() {
    std::random_device rd;
    // The clock is mixed in so that the seed does not rest on the random device alone.
    std::mt19937_64 gen(
        (static_cast<uint64_t>(rd()) << 32) ^ rd() ^
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // Sixteen zero-padded hex digits plus the terminating NUL.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(gen()));
    return buf;
}

std::string Iso8601(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(ms / 1000);
    int frac = static_cast<int>(ms % 1000);
    // Division truncates toward zero, so times before 1970 need a borrow: -1 ms gives 0 s and -1
    // ms, corrected to -1 s and 999 ms, which prints as 23:59:59.999.
    if (frac < 0) {
        frac += 1000;
        --secs;
    }
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, frac);
    return buf;
}

Json ParameterJson(const AnalyticsParameter& p) {
    Json j;
    j["name"] = p.name;
    if (auto* s = std::get_if<std::string>(&p.value)) {
        j["type"] = "string";
        j["value"] = *s;
    } else if (auto* i = std::get_if<int64_t>(&p.value)) {
        j["type"] = "int";
        j["value"] = *i;
    } else {
        // The type is stored beside the value, so a parameter written as null can still be
        // recognised as a double.
        j["type"] = "double";
        j["value"] = std::get<double>(p.value);  // not finite: written as null
    }
    return j;
}

}  // namespace

LocalAnalyticsSink::LocalAnalyticsSink() : session_(NewSession()) {
    // Capturing `this` relies on the sink being the static object in Instance(), which lives until
    // the program exits. The values are read when the provider is called, not here.
    platform::Stats::SetProvider("analytics", [this] {
        return nlohmann::json{
            {"enabled", IsEnabled()}, {"lines", linesWritten_}, {"failed", writesFailed_}};
    });
}

LocalAnalyticsSink& LocalAnalyticsSink::Instance() {
    static LocalAnalyticsSink sink;
    return sink;
}

bool LocalAnalyticsSink::IsEnabled() {
    if (const char* env = std::getenv(kOffEnv)) {
        std::string v(env);
        // The cast to unsigned char matters because std::tolower is undefined for negative values,
        // which non-ASCII bytes can have.
        for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The variable can only turn the sink off. Any other value, "on" included, falls through
        // to the stored setting.
        if (v == "off" || v == "0" || v == "false" || v == "no") return false;
    }
    return platform::PlayerPrefs::GetInt(kOffKey, 0) != 1;
}

std::string LocalAnalyticsSink::FilePath() {
    const std::string& folder = platform::Application::persistentDataPath;
    // Without this check the name alone would be a path relative to the working directory.
    if (folder.empty()) return {};
    return (fs::path(folder) / "analytics.jsonl").string();
}

bool LocalAnalyticsSink::Append(Json& line, std::string& error) {
    if (!IsEnabled()) return true;
    const std::string path = FilePath();
    if (path.empty()) return true;

    line["time"] = Iso8601(platform::WallClock::Now());
    line["session"] = session_;
    line["seq"] = ++seq_;
    // Text that is not valid UTF-8 (a song title from a file name) is written with
    // replacement characters rather than losing the whole event.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    std::error_code ec;
    // The result is not checked here, because a folder that could not be made shows up as a failed
    // open just below.
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        ++writesFailed_;
        return false;
    }
    errno = 0;
    bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Saved at once, since fclose may change errno.
    int writeErrno = errno;
    // Buffered bytes may reach the disk only here, so a full disk can pass fwrite and fail at the
    // close; both must succeed for the line to count.
    bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        error = "cannot write " + path + ": " +
                std::strerror(!written && writeErrno ? writeErrno : errno);
        ++writesFailed_;
        return false;
    }
    ++linesWritten_;
    return true;
}

bool LocalAnalyticsSink::LogEvent(const std::string& name,
                                  std::vector<AnalyticsParameter> parameters, std::string& error) {
    Json line;
    line["kind"] = "event";
    line["name"] = name;
    // Set before the loop so that an event without parameters still carries an empty array.
    line["parameters"] = Json::array();
    for (const auto& p : parameters) line["parameters"].push_back(ParameterJson(p));
    return Append(line, error);
}

bool LocalAnalyticsSink::LogEvent(const std::string& name, std::string& error) {
    return LogEvent(name, std::vector<AnalyticsParameter>{}, error);
}

bool LocalAnalyticsSink::SetUserProperty(const std::string& name, const std::string& property,
                                         std::string& error) {
    Json line;
    line["kind"] = "user_property";
    line["name"] = name;
    line["value"] = property;
    return Append(line, error);
}

void LocalAnalyticsSink::ResetState() {
    // The session id stays, so after a reset the same session numbers its lines from 1 again.
    // Lines already in the file are kept.
    seq_ = 0;
    linesWritten_ = 0;
    writesFailed_ = 0;
}

}  // namespace game
