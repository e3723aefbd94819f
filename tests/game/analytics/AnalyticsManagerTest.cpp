/*
 * Checks the route from AnalyticsManager's static logging calls to a service. Tests either install
 * the fixture's RecordingService, which keeps typed parameters in memory and can be told to fail,
 * or install none and read back the JSON lines that LocalAnalyticsSink leaves in a temporary
 * folder. The manager, the sink, the stored preferences, the environment and the data path are
 * process-wide, so the fixture resets what it touches around each test. Failures are judged by the
 * error log and by whether frames keep running.
 */
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "game/analytics/AnalyticsManager.h"
#include "game/analytics/LocalAnalyticsSink.h"
#include "platform/core/Application.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/WallClock.h"
#include "tests/game/progression/ProgressionFixture.h"

using game::AnalyticsManager;
using game::AnalyticsParameter;
using game::LocalAnalyticsSink;
using platform::LogLevel;
using platform::PlayerPrefs;
namespace fs = std::filesystem;
using Params = AnalyticsManager::Parameters;

namespace {

// Records what reaches the service; can fail every call, by result or by throwing.
class RecordingService : public game::AnalyticsService {
  public:
    enum class Mode { Ok, Fail, Throw } mode = Mode::Ok;
    // One accepted call. A call that fails or throws leaves no entry, because Check runs before
    // anything is stored.
    struct Event {
        std::string name;
        std::vector<AnalyticsParameter> parameters;
        bool named = false;  // sent by name alone
    };
    std::vector<Event> events;
    std::vector<std::pair<std::string, std::string>> properties;

    bool LogEvent(const std::string& name, std::vector<AnalyticsParameter> p,
                  std::string& error) override {
        if (!Check(error)) return false;
        events.push_back({name, std::move(p), false});
        return true;
    }
    // Sets `named`, so an event sent by name alone stays distinguishable from one sent with an
    // empty parameter list.
    bool LogEvent(const std::string& name, std::string& error) override {
        if (!Check(error)) return false;
        events.push_back({name, {}, true});
        return true;
    }
    bool SetUserProperty(const std::string& n, const std::string& v, std::string& error) override {
        if (!Check(error)) return false;
        properties.emplace_back(n, v);
        return true;
    }

  private:
    // Gives the three outcomes a caller must cope with: success, false with a reason in `error`,
    // or an exception that leaves `error` untouched and carries its reason in what().
    bool Check(std::string& error) {
        if (mode == Mode::Throw) throw std::runtime_error("service is down");
        if (mode == Mode::Fail) error = "quota exceeded";
        return mode == Mode::Ok;
    }
};

// The underlying type is a byte and the value is not zero, so the expected text "3" can come only
// from the number behind the enumerator.
enum class Tint : uint8_t { Red = 3 };

class Analytics : public progression_test::ProgressionTest {
  protected:
    RecordingService service;
    fs::path dir;
    void SetUp() override {
        ProgressionTest::SetUp();
        // Process id plus test name keeps parallel runs and neighbouring tests out of each other's
        // folder.
        dir = fs::temp_directory_path() /
              ("pulsehop-analytics-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears leftovers but does not create the folder, so a test that reads lines back also
        // shows that the sink makes its own folder.
        fs::remove_all(dir);
        // A value inherited from the shell would silence the sink and fail the tests that expect
        // lines.
        unsetenv(LocalAnalyticsSink::kOffEnv);
    }
    void TearDown() override {
        unsetenv(LocalAnalyticsSink::kOffEnv);
        platform::Application::persistentDataPath.clear();
        fs::remove_all(dir);
        ProgressionTest::TearDown();
    }
    // A missing file yields an empty list, while a malformed line makes parse throw and so fails
    // the test.
    std::vector<nlohmann::json> ReadLines() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(dir / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
};

// Builds an expected parameter. The variant's alternative takes part in the comparison, so int64_t
// 7, double 7.0 and the text "7" are all different.
AnalyticsParameter P(std::string name, std::variant<std::string, int64_t, double> v) {
    return {std::move(name), std::move(v)};
}

// Integers of int, int64_t and long long arrive as int64_t, float and double as double, and the
// rest as text. So true becomes "True", the byte 200 becomes "200" rather than a character, 'c'
// stays "c", and both an absent value and a null pointer become "". The value 1 << 40 would expose
// a cut to 32 bits, and 0.5 and 2.25 are exact in binary, so plain equality is enough.
TEST_F(Analytics, ValuesAreTypedByTheirExactType) {
    AnalyticsManager::SetService(&service);
    const std::string text = "4G_1A";
    AnalyticsManager::LogCustomEvent("Typed",
                                     Params{{"int", 7},
                                            {"float", 0.5f},
                                            {"double", 2.25},
                                            {"int64", int64_t{1} << 40},
                                            {"longlong", -3LL},
                                            {"Version", text},
                                            {"literal", "x"},
                                            {"bool", true},
                                            {"byte", uint8_t{200}},
                                            {"unsigned", 5u},
                                            {"short", short{-4}},
                                            {"char", 'c'},
                                            {"enum", Tint::Red},
                                            {"absent", {}},
                                            {"nullText", static_cast<const char*>(nullptr)}});
    ASSERT_EQ(service.events.size(), 1u);
    EXPECT_EQ(
        service.events[0].parameters,
        (std::vector<AnalyticsParameter>{
            P("int", int64_t{7}), P("float", 0.5), P("double", 2.25), P("int64", int64_t{1} << 40),
            P("longlong", int64_t{-3}), P("Version", "4G_1A"), P("literal", "x"), P("bool", "True"),
            P("byte", "200"), P("unsigned", "5"), P("short", "-4"), P("char", "c"), P("enum", "3"),
            P("absent", ""), P("nullText", "")}));
}

TEST_F(Analytics, EventsCarryOnlyTheirOwnParametersInTheirOrder) {
    AnalyticsManager::SetService(&service);
    AnalyticsManager::LogCustomEvent("GameOver", Params{{"Score", 12},
                                                        {"TotalPlayTime", 3},
                                                        {"TotalHotSpot", 1},
                                                        {"TopScore", 40},
                                                        {"IsInterrupt", "False"},
                                                        {"Version", "4G_1A"}});
    // An empty list and a null one must both still send the event, just without parameters.
    AnalyticsManager::LogCustomEvent("Empty", Params{});
    AnalyticsManager::LogCustomEvent("Absent", nullptr);
    // A repeated key keeps its first position but takes its last value: a=1, b=2, a=3 arrives as
    // a=3, b=2.
    AnalyticsManager::LogCustomEvent("Repeated", Params{{"a", 1}, {"b", 2}, {"a", 3}});
    ASSERT_EQ(service.events.size(), 4u);
    std::vector<std::string> names;
    for (auto& p : service.events[0].parameters) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Score", "TotalPlayTime", "TotalHotSpot", "TopScore",
                                               "IsInterrupt", "Version"}));
    EXPECT_TRUE(service.events[1].parameters.empty());
    EXPECT_TRUE(service.events[2].parameters.empty());
    EXPECT_EQ(service.events[3].parameters,
              (std::vector<AnalyticsParameter>{P("a", int64_t{3}), P("b", int64_t{2})}));
}

TEST_F(Analytics, AFailingServiceNeverStopsPlay) {
    // Logs from inside Update, so an exception escaping the manager would disturb the frame loop
    // and show up in the update count.
    struct Ticker : platform::Component {
        int updates = 0;
        void Update() override {
            ++updates;
            AnalyticsManager::LogCustomEvent("Tick", Params{{"n", updates}});
        }
    };
    AnalyticsManager::SetService(&service);
    for (auto mode : {RecordingService::Mode::Fail, RecordingService::Mode::Throw}) {
        service.mode = mode;
        // Starts the counts afresh, so the expected numbers hold for each failure mode separately.
        logs.clear();
        auto* ticker = platform::GameObject::Create("ticker")->AddComponent<Ticker>();
        Step(5);
        EXPECT_EQ(ticker->updates, 5);
        EXPECT_EQ(CountLogs(LogLevel::Error,
                            "Logging the event \"Tick\" to the analytics service failed"),
                  5);
        // The reason must reach the log by either route: the `error` text for Fail, the
        // exception's message for Throw.
        EXPECT_EQ(
            CountLogs(LogLevel::Error,
                      mode == RecordingService::Mode::Fail ? "quota exceeded" : "service is down"),
            5);

        AnalyticsManager::LogUserProperties("song", "3");
        EXPECT_EQ(CountLogs(LogLevel::Error,
                            "Setting the user data \"song\" on the analytics service failed"),
                  1);
        AnalyticsManager::LogTutorialStart();
        AnalyticsManager::LogTutorialComplete();
        // Five ticks and one user property make six; the two tutorial calls failed as well but add
        // nothing.
        EXPECT_EQ(CountLogs(LogLevel::Error), 6) << "tutorial failures are ignored quietly";
        // A ticker surviving into the second pass would log alongside the new one, giving ten
        // errors over five steps instead of five.
        platform::Destroy(ticker->gameObject());
        Step();
    }
    service.mode = RecordingService::Mode::Ok;
    AnalyticsManager::LogCustomEvent("After", Params{{"x", 1}});
    // The failed calls stored nothing, so the single entry is "After", which also shows that the
    // manager did not give up on the service.
    ASSERT_EQ(service.events.size(), 1u);
    EXPECT_EQ(service.events[0].parameters.size(), 1u);
}

TEST_F(Analytics, LocalSinkWritesOneTypedJsonObjectPerLine) {
    platform::Application::persistentDataPath = dir.string();
    // Fixes the clock so the timestamp can be compared as text; .125 is exact in binary, so the
    // milliseconds do not depend on rounding.
    platform::WallClock::UseVirtual(1798075800.125);

    AnalyticsManager::LogCustomEvent(
        "GameOver", Params{{"Score", 12}, {"Ratio", 0.5f}, {"IsInterrupt", "True"}});
    AnalyticsManager::LogUserProperties("favouriteSong", "Apocalypse");
    AnalyticsManager::LogTutorialStart();
    AnalyticsManager::LogTutorialComplete();
    // A song title taken from a file name need not be UTF-8: written with a replacement.
    AnalyticsManager::LogCustomEvent("CustomSong", Params{{"Title", "caf\xe9"}});

    auto lines = ReadLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4]["parameters"][0]["value"], "caf\uFFFD");
    // Drops the CustomSong line once checked, so the loop below covers the four remaining lines,
    // with seq 1 to 4.
    lines.pop_back();
    const auto& over = lines[0];
    EXPECT_EQ(over["kind"], "event");
    EXPECT_EQ(over["name"], "GameOver");
    EXPECT_EQ(over["parameters"], nlohmann::json::parse(R"([
        {"name":"Score","type":"int","value":12},
        {"name":"Ratio","type":"double","value":0.5},
        {"name":"IsInterrupt","type":"string","value":"True"}])"));
    EXPECT_EQ(over["time"], "2026-12-24T01:30:00.125Z");
    EXPECT_EQ(over["seq"], 1);
    EXPECT_EQ(over["session"].get<std::string>().size(), 16u);

    EXPECT_EQ(lines[1]["kind"], "user_property");
    EXPECT_EQ(lines[1]["name"], "favouriteSong");
    EXPECT_EQ(lines[1]["value"], "Apocalypse");
    EXPECT_EQ(lines[2]["name"], "tutorial_begin");
    // No parameters is written as an empty array, not as null or a missing key.
    EXPECT_EQ(lines[2]["parameters"], nlohmann::json::array());
    EXPECT_EQ(lines[3]["name"], "tutorial_complete");
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i]["session"], over["session"]);
        EXPECT_EQ(lines[i]["seq"], i + 1);
    }
    EXPECT_EQ(CountLogs(LogLevel::Error), 0);
}

// Tries each switch alone, then neither. The sink has to consult both at every event, since they
// change here between calls.
TEST_F(Analytics, SettingOrEnvironmentTurnsTheLocalSinkOff) {
    platform::Application::persistentDataPath = dir.string();
    PlayerPrefs::SetInt(LocalAnalyticsSink::kOffKey, 1);
    AnalyticsManager::LogCustomEvent("GameOver", Params{{"Score", 1}});
    EXPECT_FALSE(fs::exists(dir / "analytics.jsonl"));

    PlayerPrefs::SetInt(LocalAnalyticsSink::kOffKey, 0);
    setenv(LocalAnalyticsSink::kOffEnv, "OFF", 1);
    AnalyticsManager::LogCustomEvent("GameOver", Params{{"Score", 2}});
    EXPECT_FALSE(fs::exists(dir / "analytics.jsonl"));

    unsetenv(LocalAnalyticsSink::kOffEnv);
    AnalyticsManager::LogCustomEvent("GameOver", Params{{"Score", 3}});
    auto lines = ReadLines();
    // Exactly one line, with score 3, shows that the two earlier events were dropped and not held
    // back for later.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["parameters"][0]["value"], 3);
    EXPECT_EQ(CountLogs(LogLevel::Error), 0) << "switched off is not a failure";
}

TEST_F(Analytics, UnwritableDataFolderLogsEachEventAndPlayGoesOn) {
    // A folder below a plain file cannot be created, even by root.
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the plain file is on disk before
    // the sink tries to use it as a folder.
    std::ofstream(dir / "file") << "x";
    platform::Application::persistentDataPath = (dir / "file" / "data").string();

    AnalyticsManager::LogCustomEvent("GameOver", Params{{"Score", 1}});
    AnalyticsManager::LogCustomEvent("GameOver", Params{{"Score", 2}});
    AnalyticsManager::LogUserProperties("song", "1");
    // Two, not three: the user property fails with a different message and is counted only by the
    // file-name check that follows.
    EXPECT_EQ(CountLogs(LogLevel::Error,
                        "Logging the event \"GameOver\" to the analytics service failed"),
              2);
    EXPECT_EQ(CountLogs(LogLevel::Error, "analytics.jsonl"), 3) << "the line names the file";
    EXPECT_EQ(LocalAnalyticsSink::Instance().writesFailed(), 3);
    Step(3);
}

}  // namespace
