/*
 * Turns a string into one row of quads, decoding it to code points first so that a character of
 * several bytes takes one cell. The setters only mark the vertices dirty; OnPopulateMesh later
 * works from the values then current. VisibleCharacters skips the same three characters as the
 * layout, so its count matches the quads.
 */
#include "platform/ui/Text.h"

#include <cstdint>
#include <vector>

namespace platform::ui {

namespace {
std::vector<uint32_t> DecodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80           ? 0
                    : (c >> 5) == 0x6  ? 1
                    : (c >> 4) == 0xE  ? 2
                    : (c >> 3) == 0x1E ? 3
                                       : 0;
        // The mask keeps the lead byte's payload bits: for C3 A9 it leaves 3, and (3 << 6) | 0x29
        // gives 0xE9.
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        size_t j = 1;
        // A sequence cut off by the end of the string yields the bits read so far. j starts at 1,
        // so the outer loop moves on.
        for (; j <= static_cast<size_t>(extra) && i + j < s.size(); ++j)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + j]) & 0x3F);
        out.push_back(cp);
        i += j;
    }
    return out;
}
}  // namespace

void Text::SetText(std::string t) {
    if (t == text_) return;
    text_ = std::move(t);
    SetVerticesDirty();
}

void Text::SetFontSize(int size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    SetVerticesDirty();
}

int Text::VisibleCharacters(const std::string& text) {
    int n = 0;
    for (uint32_t cp : DecodeUtf8(text))
        if (cp != ' ' && cp != '\n' && cp != '\t') ++n;
    return n;
}

void Text::OnPopulateMesh(VertexHelper& vh) {
    const std::vector<uint32_t> chars = DecodeUtf8(text_);
    const float advance = fontSize_ * 0.6f;
    const float height = static_cast<float>(fontSize_);
    // Blanks count too: four characters at size 10 make 4 * 6 = 24, so a row centred on 50 starts
    // at 38.
    const float width = advance * static_cast<float>(chars.size());
    const Rect r = rect();
    // Three columns to a row: a value of 5 gives column 2 and row 1, right-aligned and vertically
    // centred.
    const int column = static_cast<int>(alignment) % 3;
    const int row = static_cast<int>(alignment) / 3;
    const float x0 = column == 0   ? r.xMin()
                     : column == 1 ? r.center().x - width / 2
                                   : r.xMax() - width;
    const float y0 = row == 0 ? r.yMax() - height : row == 1 ? r.center().y - height / 2 : r.yMin();
    const Color32 c = Color32::From(color());
    for (size_t i = 0; i < chars.size(); ++i) {
        // A skipped character still leaves an empty cell, because x follows from i; a newline does
        // not start another row.
        if (chars[i] == ' ' || chars[i] == '\n' || chars[i] == '\t') continue;
        const float x = x0 + advance * static_cast<float>(i);
        // uv0.x carries the code point so the renderer can look the glyph up.
        const float cp = static_cast<float>(chars[i]);
        // Glyph quads run top-left, top-right, bottom-right, bottom-left, as text generators
        // emit them (per-quad effects rely on that order).
        const UIVertex quad[4] = {
            {{x, y0 + height, 0}, c, {cp, 0}},
            {{x + advance, y0 + height, 0}, c, {cp, 1}},
            {{x + advance, y0, 0}, c, {cp, 2}},
            {{x, y0, 0}, c, {cp, 3}},
        };
        vh.AddUIVertexQuad(quad);
    }
}

}  // namespace platform::ui
