#pragma once
// What the fuzz targets share: the log silenced (a loader reports every bad entry, and the
// fuzzer feeds millions of them), and a private scratch folder for loaders that read files.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Debug.h"

namespace fuzz {

inline void QuietLog() {
    static const bool done = [] {
        platform::Debug::SetSink([](platform::LogLevel, std::string_view) {});
        return true;
    }();
    (void)done;
}

// A folder of this process's own, made once and removed at exit.
inline const std::filesystem::path& Scratch() {
    static const std::filesystem::path dir = [] {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "pulsehop-fuzz-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Scratch(), ec);
        });
        return std::filesystem::path(tmpl);
    }();
    return dir;
}

inline std::string WriteFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = (Scratch() / name).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

}  // namespace fuzz
