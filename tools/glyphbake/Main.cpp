// glyphbake: draws ahead the signed distance fields of every glyph the game's own texts use,
// into the glyph file the game's font reads at start (see platform/render/GlyphField.h).
//   glyphbake FONT OUT.glyphs TEXTS... [--chars STRING]
// The glyphs are printable ASCII (scores, numbers, names typed on a keyboard), every character
// of the text files (the localisation table, all its languages) and of --chars, in code point
// order. The glyphs are drawn on all cores: each takes a millisecond or more.

#include "platform/render/GlyphField.h"

#include FT_MODULE_H

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// UTF-8 to code points; the texts are the project's own, so a malformed byte is an error.
bool Decode(const std::string& s, std::set<uint32_t>& out, std::string& error) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const int len = c < 0x80         ? 1
                        : (c >> 5) == 6  ? 2
                        : (c >> 4) == 14 ? 3
                        : (c >> 3) == 30 ? 4
                                         : 0;
        if (len == 0 || i + len > s.size()) {
            error = "malformed UTF-8 at byte " + std::to_string(i);
            return false;
        }
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) {
                error = "malformed UTF-8 at byte " + std::to_string(i);
                return false;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (cp >= 0x20) out.insert(cp);  // not line breaks, tabs and other controls
        i += static_cast<size_t>(len);
    }
    return true;
}

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return static_cast<bool>(in) || in.eof();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    std::string chars;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--chars" && i + 1 < argc)
            chars += argv[++i];
        else
            positional.push_back(a);
    }
    if (positional.size() < 2) {
        std::fprintf(stderr, "usage: glyphbake FONT OUT.glyphs TEXTS... [--chars STRING]\n");
        return 2;
    }
    const std::string fontPath = positional[0], outPath = positional[1];

    std::set<uint32_t> wanted;
    for (uint32_t c = 0x20; c < 0x7F; ++c) wanted.insert(c);
    std::string error;
    if (!Decode(chars, wanted, error)) {
        std::fprintf(stderr, "glyphbake: --chars: %s\n", error.c_str());
        return 2;
    }
    for (size_t i = 2; i < positional.size(); ++i) {
        std::string text;
        if (!ReadFile(positional[i], text)) {
            std::fprintf(stderr, "glyphbake: cannot read %s\n", positional[i].c_str());
            return 1;
        }
        if (!Decode(text, wanted, error)) {
            std::fprintf(stderr, "glyphbake: %s: %s\n", positional[i].c_str(), error.c_str());
            return 1;
        }
    }

    std::string fontBytes;
    if (!ReadFile(fontPath, fontBytes) || fontBytes.empty()) {
        std::fprintf(stderr, "glyphbake: cannot read the font %s\n", fontPath.c_str());
        return 1;
    }
    platform::glyphs::File file;
    file.pixelSize = platform::glyphs::kPixelSize;
    file.spread = platform::glyphs::kSpread;
    file.source = platform::glyphs::SourceOf(reinterpret_cast<const uint8_t*>(fontBytes.data()),
                                             fontBytes.size());
    const std::vector<uint32_t> order(wanted.begin(), wanted.end());
    file.glyphs.resize(order.size());

    // Each worker has a FreeType library and face of its own (neither may be shared).
    const size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1,
                                              std::max<size_t>(order.size(), 1));
    std::vector<std::string> failures(workers);
    std::vector<std::thread> threads;
    for (size_t w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            FT_Library lib = nullptr;
            FT_Face face = nullptr;
            if (FT_Init_FreeType(&lib) != 0) {
                failures[w] = "FreeType could not start";
                return;
            }
            FT_Int spread = platform::glyphs::kSpread;
            FT_Property_Set(lib, "sdf", "spread", &spread);
            if (FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(fontBytes.data()),
                                   static_cast<FT_Long>(fontBytes.size()), 0, &face) != 0) {
                failures[w] = "cannot open the font " + fontPath;
            } else {
                FT_Set_Pixel_Sizes(face, 0, platform::glyphs::kPixelSize);
                for (size_t i = w; i < order.size(); i += workers)
                    platform::glyphs::Draw(face, order[i], platform::glyphs::kPixelSize,
                                           file.glyphs[i]);
                FT_Done_Face(face);
            }
            FT_Done_FreeType(lib);
        });
    }
    for (auto& t : threads) t.join();
    for (const std::string& f : failures)
        if (!f.empty()) {
            std::fprintf(stderr, "glyphbake: %s\n", f.c_str());
            return 1;
        }

    size_t missing = 0;
    std::string missingList;
    for (const platform::glyphs::Field& g : file.glyphs)
        if (!g.found) {
            ++missing;
            char buf[16];
            std::snprintf(buf, sizeof buf, " U+%04X", g.codepoint);
            missingList += buf;
        }
    // Written to a scratch name first: a half-written file must never sit under the real one.
    const std::string tmp = outPath + ".part";
    if (!platform::glyphs::Write(tmp, file, error) ||
        std::rename(tmp.c_str(), outPath.c_str()) != 0) {
        std::remove(tmp.c_str());
        std::fprintf(stderr, "glyphbake: %s\n",
                     error.empty() ? ("cannot write " + outPath).c_str() : error.c_str());
        return 1;
    }
    std::printf("glyphbake: %zu glyphs%s%s\n", order.size() - missing,
                missing ? ", not in the font:" : "", missingList.c_str());
    return 0;
}
