// The size budget: the game binary and every asset it loads fit in 30 MB, so the installed game
// stays small enough for a phone's download over mobile data.

#include "tests/assets/AssetFiles.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

using namespace assets_test;
namespace fs = std::filesystem;

namespace {

constexpr double kBudgetMb = 30.0;

// What a stripped install of the binary carries: the bytes of its loadable segments (code and
// data). A development build's debug sections are not shipped and are not counted.
uint64_t LoadedBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    Elf64_Ehdr eh{};
    if (!in.read(reinterpret_cast<char*>(&eh), sizeof eh) ||
        std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64)
        return 0;
    uint64_t total = 0;
    for (int i = 0; i < eh.e_phnum; ++i) {
        Elf64_Phdr ph{};
        in.seekg(std::streamoff(eh.e_phoff + uint64_t(i) * eh.e_phentsize));
        if (!in.read(reinterpret_cast<char*>(&ph), sizeof ph)) return 0;
        if (ph.p_type == PT_LOAD) total += ph.p_filesz;
    }
    return total;
}

// Every file the game reads from its asset folder: what the manifest names, the manifest, and
// the data and text tables.
std::set<fs::path> AssetFilesInUse() {
    std::set<fs::path> files;
    const fs::path root = AssetDir();
    files.insert(root / "manifest.json");
    for (const auto& e : Manifest()["entries"])
        for (const char* key : {"path", "image"})
            if (e.contains(key)) files.insert(root / e[key].get<std::string>());
    for (const char* dir : {"data", "text"})
        if (fs::exists(root / dir))
            for (const auto& f : fs::recursive_directory_iterator(root / dir))
                if (f.is_regular_file()) files.insert(f.path());
    return files;
}

TEST(Size, BinaryAndAssetsFitTheBudget) {
    const uint64_t binary = LoadedBytes(PULSEHOP_BINARY);
    ASSERT_GT(binary, 0u) << "cannot read " << PULSEHOP_BINARY;
    std::map<std::string, uint64_t> byKind;
    uint64_t assets = 0;
    for (const fs::path& f : AssetFilesInUse()) {
        ASSERT_TRUE(fs::exists(f)) << f;
        const uint64_t n = fs::file_size(f);
        assets += n;
        byKind[fs::relative(f, AssetDir()).begin()->string()] += n;
    }
    const double mb = double(binary + assets) / 1e6;
    std::printf("binary %.1f MB, assets %.1f MB (", double(binary) / 1e6, double(assets) / 1e6);
    for (const auto& [kind, n] : byKind) std::printf(" %s %.2f", kind.c_str(), double(n) / 1e6);
    std::printf(" ), total %.1f MB of %.0f\n", mb, kBudgetMb);
    EXPECT_LE(mb, kBudgetMb);
}

}  // namespace
