// The executable as a user runs it: flags, exit codes and the --stats file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace fs = std::filesystem;

namespace {
struct Result {
    int code;
    std::string output;
};
Result RunGame(const std::string& args) {
    std::string cmd = std::string(PULSEHOP_EXE) + " " + args + " 2>&1";
    Result r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) r.output += buf;
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
fs::path Temp(const std::string& name) { return fs::temp_directory_path() / ("pulsehop-app-" + std::to_string(getpid()) + "-" + name); }
}  // namespace

TEST(Executable, HeadlessRunWritesItsStats) {
    fs::path stats = Temp("s.json"), data = Temp("data");
    Result r = RunGame("--headless --no-render --frames 200 --seed 3 --data-dir " + data.string() + " --stats " + stats.string());
    ASSERT_EQ(r.code, 0) << r.output;
    std::ifstream in(stats);
    nlohmann::json j = nlohmann::json::parse(in);
    EXPECT_EQ(j["frames"], 200);
    EXPECT_FALSE(j["scenes"].empty());
    EXPECT_TRUE(j["sim_ms_per_frame"].contains("p50"));
    EXPECT_TRUE(j["sim_ms_per_frame"].contains("p99"));
    EXPECT_GT(j["peak_rss_mb"].get<double>(), 0.0);
    fs::remove(stats);
    fs::remove_all(data);
}

TEST(Executable, BadFlagsGiveOneLineAndExitTwo) {
    for (const char* args : {"--bogus", "--frames", "--frames -3", "--size 12", "--fps 0", "--no-render", "--headless --scene NoSuchScene --no-render"}) {
        Result r = RunGame(args);
        EXPECT_EQ(r.code, 2) << args << ": " << r.output;
        EXPECT_NE(r.output.find("pulsehop: "), std::string::npos) << args;
    }
    Result help = RunGame("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.output.find("--headless"), std::string::npos);
}

TEST(Executable, AReplayRepeatsTheRunExactly) {
    fs::path rec = Temp("run.rec"), a = Temp("a.json"), b = Temp("b.json"), d1 = Temp("d1"), d2 = Temp("d2");
    Result live = RunGame("--headless --no-render --scene 1 --autoplay --seed 5 --frames 1500 --data-dir " + d1.string() +
                          " --record " + rec.string() + " --stats " + a.string());
    ASSERT_EQ(live.code, 0) << live.output;
    Result again = RunGame("--replay " + rec.string() + " --no-render --scene 1 --data-dir " + d2.string() + " --stats " + b.string());
    ASSERT_EQ(again.code, 0) << again.output;
    nlohmann::json ja = nlohmann::json::parse(std::ifstream(a)), jb = nlohmann::json::parse(std::ifstream(b));
    EXPECT_EQ(ja["frames"], jb["frames"]);
    EXPECT_EQ(ja["runs"], jb["runs"]);
    EXPECT_EQ(ja["score_now"], jb["score_now"]);
    EXPECT_EQ(ja["state_hash"], jb["state_hash"]);
    EXPECT_GT(ja["score_now"].get<int>() + static_cast<int>(ja["runs"].size()), 0) << "the bot played";
    for (const fs::path& p : {rec, a, b}) fs::remove(p);
    fs::remove_all(d1);
    fs::remove_all(d2);
}

TEST(Executable, TheUtilityDemoSceneRuns) {
    fs::path stats = Temp("demo.json");
    Result r = RunGame("--headless --no-render --scene UtilityDemo --frames 120 --stats " + stats.string());
    ASSERT_EQ(r.code, 0) << r.output;
    nlohmann::json j = nlohmann::json::parse(std::ifstream(stats));
    EXPECT_EQ(j["scenes"], nlohmann::json::array({"UtilityDemo"}));
    fs::remove(stats);
}
