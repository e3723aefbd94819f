// Where the game looks for its data: an installed tree, a build tree, or a folder named in the
// environment, and what it reports when it finds nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Assets.h"

namespace fs = std::filesystem;
using platform::Assets;

namespace {

class AssetSearch : public ::testing::Test {
  protected:
    fs::path top = fs::temp_directory_path() / ("pulsehop-assets-" + std::to_string(getpid()));
    void SetUp() override { fs::create_directories(top / "bin"); }
    void TearDown() override { fs::remove_all(top); }
    // A data folder, with or without the manifest the asset build writes.
    std::string Folder(const std::string& rel, bool manifest) {
        fs::create_directories(top / rel / "text");
        if (manifest) std::ofstream(top / rel / "manifest.json") << "{}";
        return (top / rel).string();
    }
    std::string Bin() const { return (top / "bin").string(); }
};

}  // namespace

TEST_F(AssetSearch, FindsTheInstalledOrTheBuildTreeFolderNextToTheExecutable) {
    const std::string installed = (top / "share/pulsehop").string(),
                      built = (top / "assets").string();
    struct Case {
        const char* name;
        int installedState, builtState;  // 0 absent, 1 folder without manifest, 2 complete
        std::string want;
        bool complete;
    } cases[] = {
        {"installed", 2, 0, installed, true},
        {"build tree", 0, 2, built, true},
        {"a complete folder wins over an earlier bare one", 1, 2, built, true},
        {"a build without generated media still has its data", 0, 1, built, false},
        {"nothing", 0, 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(top / "share");
        fs::remove_all(top / "assets");
        if (c.installedState) Folder("share/pulsehop", c.installedState == 2);
        if (c.builtState) Folder("assets", c.builtState == 2);
        const Assets::Search s = Assets::Find(Bin(), nullptr);
        EXPECT_EQ(s.root, c.want);
        EXPECT_EQ(s.complete, c.complete);
        EXPECT_EQ(s.tried, (std::vector<std::string>{installed, built}));
    }
    // An empty variable is as good as none.
    EXPECT_EQ(Assets::Find(Bin(), "").tried.size(), 2u);
}

TEST_F(AssetSearch, AFolderNamedInTheEnvironmentIsTheOnlyOneLookedAt) {
    Folder("share/pulsehop", true);
    const std::string mine = Folder("elsewhere", true);
    Assets::Search s = Assets::Find(Bin(), mine.c_str());
    EXPECT_EQ(s.root, mine);
    EXPECT_EQ(s.tried, std::vector<std::string>{mine});

    // A wrong name is reported, not quietly replaced by the installed data.
    const std::string missing = (top / "nowhere").string();
    s = Assets::Find(Bin(), missing.c_str());
    EXPECT_EQ(s.root, "");
    EXPECT_EQ(s.tried, std::vector<std::string>{missing});
}
