/*
 * Resolves asset paths against one process-wide root. The root starts from the environment or the
 * build default, and InitFromExecutable or SetRoot may replace it. Strings that Path already
 * returned keep the old root, so choose it before building paths.
 */
#include "platform/core/Assets.h"

#include <cstdlib>
#include <filesystem>

namespace platform {

namespace fs = std::filesystem;

namespace {
std::string& RootRef() {
    // Runs once, on first use, so later changes to the variable are not seen here; an empty value
    // counts as unset.
    static std::string root = [] {
        if (const char* env = std::getenv(Assets::kDirEnv); env && *env) return std::string(env);
        return std::string(PULSEHOP_DEFAULT_ASSET_DIR);
    }();
    return root;
}
}  // namespace

Assets::Search Assets::Find(const std::string& exeFolder, const char* dirEnv) {
    Search s;
    if (dirEnv && *dirEnv) {
        s.tried.push_back(dirEnv);
    } else {
        const fs::path bin(exeFolder);
        s.tried.push_back((bin / PULSEHOP_DATA_FROM_BIN).lexically_normal().string());
        s.tried.push_back((bin.parent_path() / "assets").lexically_normal().string());
    }
    // With an error code the checks answer false for a missing or unreadable folder instead of
    // throwing, and the search moves on.
    std::error_code ec;
    for (const std::string& dir : s.tried) {
        if (fs::is_regular_file(fs::path(dir) / "manifest.json", ec)) {
            s.root = dir;
            s.complete = true;
            return s;
        }
    }
    for (const std::string& dir : s.tried) {
        if (fs::is_directory(dir, ec)) {
            s.root = dir;
            return s;
        }
    }
    return s;
}

Assets::Search Assets::InitFromExecutable(const std::string& exePath) {
    std::error_code ec;
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(exePath, ec);
    Search s = Find(exe.parent_path().string(), std::getenv(kDirEnv));
    if (!s.root.empty()) RootRef() = s.root;
    return s;
}

void Assets::SetRoot(std::string root) {
    RootRef() = std::move(root);
}
const std::string& Assets::Root() {
    return RootRef();
}
// An absolute rel replaces the root, as path's / operator does.
std::string Assets::Path(const std::string& rel) {
    return (fs::path(RootRef()) / rel).string();
}
bool Assets::Exists(const std::string& rel) {
    std::error_code ec;
    return fs::exists(Path(rel), ec);
}

}  // namespace platform
