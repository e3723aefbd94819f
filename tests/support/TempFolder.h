#pragma once
// A folder of this test process's own under the system's temporary folder, made empty on first
// use and removed when the process ends. Suites run side by side on one machine (a build's tests
// beside another's, CI beside a developer), so a fixed name under /tmp would be written, read
// and removed by two processes at once. The name joins the process id and the clock: ids are
// reused, and a folder left behind by an earlier process under the same id must never be read.
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace test_support {

inline std::string ProcessTempDir(const std::string& prefix = "pulsehop_test") {
    struct Dir {
        std::filesystem::path path;
        explicit Dir(const std::string& p) {
            const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
            path = std::filesystem::temp_directory_path() /
                   (p + "_" + std::to_string(::getpid()) + "_" + std::to_string(now));
            std::filesystem::remove_all(path);
            std::filesystem::create_directories(path);
        }
        ~Dir() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Dir dir(prefix);
    return dir.path.string() + "/";
}

}  // namespace test_support
