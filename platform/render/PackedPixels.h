#pragma once
// The atlas pixel file the asset build writes beside each atlas PNG: a small header, the rows top
// first as the device takes them, and one bit a texel (set where alpha is not 0), the coverage
// sprite outlines are cut from. Loading it is a read, not a decode: the PNG of the largest atlas
// takes tens of milliseconds to inflate and scan, this a few.
//
// Rows are RGBA8, or, for an atlas whose every texel is grey (red, green and blue equal: art
// drawn white and tinted by the game), two bytes a texel, grey and alpha, which the device keeps
// at half the memory and samples as the same colours.
//
// Header-only, with no dependencies, so that the asset tools write exactly what the game reads.
// Numbers are little-endian (the byte order of every machine the game runs on).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace platform::packed {

inline constexpr char kMagic[8] = {'P', 'H', 'P', 'I', 'X', 'E', 'L', '1'};      // RGBA8
inline constexpr char kMagicGrey[8] = {'P', 'H', 'P', 'I', 'X', 'L', 'A', '1'};  // grey, alpha
inline constexpr uint32_t kMaxSide = 16384;

// 64-bit words per row of coverage bits.
inline size_t CoverStride(int width) {
    return (static_cast<size_t>(width) + 63) / 64;
}

// `channels` bytes a texel, alpha the last of them.
inline std::vector<uint64_t> CoverageOf(int width, int height, const uint8_t* texels,
                                        int channels = 4) {
    const size_t stride = CoverStride(width);
    std::vector<uint64_t> bits(stride * static_cast<size_t>(height), 0);
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = texels + static_cast<size_t>(y) * rowBytes;
        uint64_t* out = &bits[static_cast<size_t>(y) * stride];
        for (int x = 0; x < width; ++x)
            if (row[x * channels + channels - 1]) out[x >> 6] |= uint64_t(1) << (x & 63);
    }
    return bits;
}

// Whether every texel's red, green and blue are equal (alpha aside), so that grey and alpha
// hold it exactly.
inline bool AllGrey(size_t texelCount, const uint8_t* rgba) {
    for (size_t i = 0; i < texelCount; ++i, rgba += 4)
        if (rgba[0] != rgba[1] || rgba[1] != rgba[2]) return false;
    return true;
}

struct Image {
    int width = 0, height = 0;
    int channels = 4;               // 4: RGBA8; 2: grey, alpha
    std::vector<uint8_t> texels;    // rows top first, `channels` bytes a texel
    std::vector<uint64_t> covered;  // CoverStride(width) words a row

    // The texels as RGBA8 (tools and tests; the game uploads them as they are).
    std::vector<uint8_t> Rgba() const {
        if (channels == 4) return texels;
        std::vector<uint8_t> out(texels.size() * 2);
        for (size_t i = 0, j = 0; i < texels.size(); i += 2, j += 4)
            out[j] = out[j + 1] = out[j + 2] = texels[i], out[j + 3] = texels[i + 1];
        return out;
    }
};

// Writes RGBA8 pixels, as grey and alpha where that holds them exactly (see above).
inline bool Write(const std::string& path, int width, int height, const uint8_t* rgba,
                  std::string& error) {
    if (width <= 0 || height <= 0 || static_cast<uint32_t>(width) > kMaxSide ||
        static_cast<uint32_t>(height) > kMaxSide) {
        error = "bad image size " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot write '" + path + "'";
        return false;
    }
    const uint32_t size[2] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    const std::vector<uint64_t> bits = CoverageOf(width, height, rgba);
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    const bool grey = AllGrey(count, rgba);
    std::vector<uint8_t> ga;
    if (grey) {
        ga.resize(count * 2);
        for (size_t i = 0; i < count; ++i) ga[i * 2] = rgba[i * 4], ga[i * 2 + 1] = rgba[i * 4 + 3];
    }
    const uint8_t* texels = grey ? ga.data() : rgba;
    const size_t bytes = count * (grey ? 2 : 4);
    bool ok = std::fwrite(grey ? kMagicGrey : kMagic, 1, sizeof kMagic, f) == sizeof kMagic &&
              std::fwrite(size, sizeof size, 1, f) == 1 &&
              std::fwrite(texels, 1, bytes, f) == bytes &&
              std::fwrite(bits.data(), sizeof(uint64_t), bits.size(), f) == bits.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) error = "cannot write '" + path + "'";
    return ok;
}

// False with the reason when the file is missing, of another kind, or cut short.
inline bool Read(const std::string& path, Image& out, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot open '" + path + "'";
        return false;
    }
    char magic[sizeof kMagic];
    uint32_t size[2] = {0, 0};
    bool ok = std::fread(magic, 1, sizeof magic, f) == sizeof magic &&
              (std::memcmp(magic, kMagic, sizeof magic) == 0 ||
               std::memcmp(magic, kMagicGrey, sizeof magic) == 0) &&
              std::fread(size, sizeof size, 1, f) == 1 && size[0] > 0 && size[1] > 0 &&
              size[0] <= kMaxSide && size[1] <= kMaxSide;
    if (!ok) {
        std::fclose(f);
        error = "'" + path + "' is not an atlas pixel file";
        return false;
    }
    out.width = static_cast<int>(size[0]);
    out.height = static_cast<int>(size[1]);
    out.channels = std::memcmp(magic, kMagicGrey, sizeof magic) == 0 ? 2 : 4;
    out.texels.resize(static_cast<size_t>(size[0]) * size[1] * static_cast<size_t>(out.channels));
    out.covered.resize(CoverStride(out.width) * size[1]);
    ok = std::fread(out.texels.data(), 1, out.texels.size(), f) == out.texels.size() &&
         std::fread(out.covered.data(), sizeof(uint64_t), out.covered.size(), f) ==
             out.covered.size();
    // Anything after the coverage means the file is not what its header says.
    ok = ok && std::fgetc(f) == EOF;
    std::fclose(f);
    if (!ok) {
        error = "'" + path + "' is cut short or damaged";
        out = {};
    }
    return ok;
}

}  // namespace platform::packed
