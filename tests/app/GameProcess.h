/*
 * Runs a command through the shell, waits for it to end and hands back its exit code and text,
 * with helpers for the files such runs read and write. Temp names a file, and Slurp reads it whole
 * once RunGame has returned.
 */
#pragma once
// Runs the pulsehop executable as a user does and collects what it printed.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace game_process {

namespace fs = std::filesystem;

struct Result {
    int code;
    std::string output;
};

// `env` goes in front of the command: variables, or a wrapper such as faketime.
inline Result RunGame(const std::string& args, const std::string& env = "") {
    std::string cmd =
        env + (env.empty() ? "" : " ") + std::string(PULSEHOP_EXE) + " " + args + " 2>&1";
    Result r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) r.output += buf;
    int status = pclose(p);
    // Real exit codes are 0 to 255, so -1 cannot be mistaken for one; it also stands for a pipe
    // that failed to open.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The process id keeps test programs that run at the same time apart, while a name gives the same
// path throughout one process.
inline fs::path Temp(const std::string& name) {
    return fs::temp_directory_path() / ("pulsehop-app-" + std::to_string(getpid()) + "-" + name);
}

// A plain 16-bit stereo WAV file.
inline void WriteWav(const fs::path& path, const std::vector<int16_t>& interleaved, int rate) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = static_cast<uint32_t>(interleaved.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the 44-byte header, hence 36.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(static_cast<uint32_t>(rate));
    // Bytes per second: two channels of two bytes each, so a rate of 48000 gives 192000.
    u32(static_cast<uint32_t>(rate) * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    out.write(reinterpret_cast<const char*>(&bytes), 4);
    out.write(reinterpret_cast<const char*>(interleaved.data()), bytes);
}

// A file that cannot be opened reads as an empty string.
inline std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace game_process
