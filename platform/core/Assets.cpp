#include "platform/core/Assets.h"

#include <cstdlib>
#include <filesystem>

namespace platform {

namespace fs = std::filesystem;

namespace {
std::string& RootRef() {
    static std::string root = [] {
        if (const char* env = std::getenv("PULSEHOP_ASSETS"); env && *env) return std::string(env);
        return std::string(PULSEHOP_DEFAULT_ASSET_DIR);
    }();
    return root;
}
}  // namespace

void Assets::SetRoot(std::string root) { RootRef() = std::move(root); }

void Assets::InitFromExecutable(const std::string& exePath) {
    if (const char* env = std::getenv("PULSEHOP_ASSETS"); env && *env) return;
    std::error_code ec;
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(exePath, ec);
    fs::path candidate = exe.parent_path().parent_path() / "assets";
    if (fs::is_directory(candidate, ec)) RootRef() = candidate.string();
}

const std::string& Assets::Root() { return RootRef(); }
std::string Assets::Path(const std::string& rel) { return (fs::path(RootRef()) / rel).string(); }
bool Assets::Exists(const std::string& rel) {
    std::error_code ec;
    return fs::exists(Path(rel), ec);
}

}  // namespace platform
