// Every component class the game defines must be put somewhere by the content: a class that
// is built and tested but placed in no scene or template is a feature the player never meets.
// The classes are read from the game's own headers (so a new one is covered without listing
// it here); the placements from loading every registered scene and copying every registered
// template.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "content/Content.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/gameplay/LevelDesign.h"
#include "game/gameplay/PlayerController.h"
#include "game/general/AdsManager.h"
#include "game/general/AssetHolder.h"
#include "game/general/RunHistory.h"
#include "game/progression/ServiceHelper.h"
#include "game/progression/TrophyManager.h"
#include "game/ui/UIManager.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/store/PlayerPrefs.h"
#include "tests/support/EngineTest.h"
#include "tests/support/GameState.h"

using namespace platform;
using namespace game;
namespace fs = std::filesystem;

namespace {

// Classes whose absence from the content is deliberate, each with its reason.
const std::map<std::string, std::string> kNotPlaced = {
    {"UIButton", "the base of every button; only its subclasses are placed"},
    {"MuteButton", "the base of the three mute buttons; only they are placed"},
    {"Internal",
     "it only keeps its object across scene changes; every object that must outlive its "
     "scene here is kept by AssetHolder or by its own component"},
};

struct ClassInfo {
    std::vector<std::string> bases;
    std::string header;
};

// class Name [final] : public Base[<...>][, public Other] {   across the given folders.
std::map<std::string, ClassInfo> ReadClasses(const std::vector<std::string>& folders) {
    static const std::regex decl(R"((?:class|struct)\s+(\w+)\s*(?:final\s*)?:\s*([^{;]+)\{)");
    std::map<std::string, ClassInfo> out;
    for (const std::string& folder : folders) {
        const fs::path root = fs::path(PULSEHOP_SOURCE_DIR) / folder;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (entry.path().extension() != ".h") continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string s = text.str();
            for (std::sregex_iterator it(s.begin(), s.end(), decl), end; it != end; ++it) {
                ClassInfo info{{}, fs::relative(entry.path(), PULSEHOP_SOURCE_DIR).string()};
                std::string list = (*it)[2];
                // Drop template arguments, then split the base list.
                std::string flat;
                int depth = 0;
                for (char c : list) {
                    if (c == '<')
                        ++depth;
                    else if (c == '>')
                        --depth;
                    else if (depth == 0)
                        flat += c;
                }
                std::stringstream parts(flat);
                for (std::string b; std::getline(parts, b, ',');) {
                    static const std::regex name(R"((\w+)\s*$)");
                    std::smatch m;
                    if (std::regex_search(b, m, name)) info.bases.push_back(m[1]);
                }
                out[(*it)[1]] = info;
            }
        }
    }
    return out;
}

bool IsComponent(const std::map<std::string, ClassInfo>& classes, const std::string& c,
                 int depth = 0) {
    if (c == "Component") return true;
    auto it = classes.find(c);
    if (it == classes.end() || depth > 16) return false;
    for (const std::string& b : it->second.bases)
        if (IsComponent(classes, b, depth + 1)) return true;
    return false;
}

std::string ClassName(const Component& c) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(
        abi::__cxa_demangle(typeid(c).name(), nullptr, nullptr, &status), std::free);
    std::string n = status == 0 && d ? d.get() : typeid(c).name();
    const size_t colon = n.rfind("::");
    return colon == std::string::npos ? n : n.substr(colon + 2);
}

class ComponentPlacement : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        testing_support::ResetGameState();
        content::RegisterAll();
    }
    void TearDown() override {
        EngineTest::TearDown();
        game::ResetForTests();
        PlayerPrefs::Close();
    }
    void Collect() {
        for (const auto& go : Engine::Instance().objects())
            if (go)
                for (const auto& c : go->components()) placed.insert(ClassName(*c));
    }
    std::set<std::string> placed;
};

}  // namespace

TEST_F(ComponentPlacement, EveryGameComponentIsPlacedBySomeSceneOrTemplate) {
    const auto classes = ReadClasses({"game", "utility", "platform"});
    std::set<std::string> gameComponents;
    for (const auto& [name, info] : classes)
        if (info.header.rfind("game/", 0) == 0 && IsComponent(classes, name))
            gameComponents.insert(name);
    ASSERT_GT(gameComponents.size(), 50u) << "the headers were read from " << PULSEHOP_SOURCE_DIR;

    // Each scene from a fresh engine, run for a few frames so that what its objects create on
    // their first frames (the shared objects, the run's set-up) is there too.
    for (const std::string& scene : SceneManager::RegisteredNames()) {
        Engine::Instance().Reset();
        game::ResetForTests();
        ASSERT_TRUE(SceneManager::LoadSceneNow(scene)) << scene;
        Step(3);
        Collect();
    }
    Engine::Instance().Reset();
    for (const std::string& path : Resources::RegisteredPaths()) {
        Instantiate(Resources::Load(path));
        Collect();
    }

    for (const std::string& c : gameComponents) {
        const bool excepted = kNotPlaced.count(c) != 0;
        if (excepted) {
            EXPECT_EQ(placed.count(c), 0u)
                << c << " is placed now: take it off the list of exceptions";
        } else {
            EXPECT_EQ(placed.count(c), 1u)
                << c << " (" << classes.at(c).header << ") is placed by no scene or template";
        }
    }
    for (const auto& [c, why] : kNotPlaced)
        EXPECT_EQ(gameComponents.count(c), 1u) << "no component " << c;
}
