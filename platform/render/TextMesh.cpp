/*
 * Lays a string out as glyph quads in the text's local space and draws them trimmed to what can
 * show on screen. Layout does the placing and keeps its quads and bounds until an input changes;
 * localBounds and Emit both call it first, so callers need no order of their own. Emit then works
 * out the trim afresh from the camera and transform, leaving the stored quads untouched.
 */
#include "platform/render/TextMesh.h"

#include <algorithm>

#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/GeometrySink.h"
#include "platform/render/RenderSettings.h"

namespace platform {

Font* TextMesh::activeFont() const {
    return font ? font : Font::Default();
}

// Works in two passes: the first sets every line from x = 0 and notes which quads belong to it,
// the second shifts them once the widest line is known. Colour is not compared, as only Emit uses
// it.
void TextMesh::Layout() {
    Font* f = activeFont();
    float em = emSize();
    if (f == laidFont_ && text == laidText_ && em == laidEm_ && lineSpacing == laidSpacing_ &&
        anchor == laidAnchor_ && alignment == laidAlign_)
        return;
    // Stored before the font test, so a missing font is remembered as well, with no quads and zero
    // bounds.
    laidFont_ = f, laidText_ = text, laidEm_ = em, laidSpacing_ = lineSpacing, laidAnchor_ = anchor,
    laidAlign_ = alignment;
    quads_.clear();
    boundsMin_ = boundsMax_ = {};
    if (!f) return;

    struct Line {
        size_t first, count;
        float width;
    };
    std::vector<Line> lines;
    std::u32string cps = DecodeUtf8(text);
    float lineH = f->lineHeight() * lineSpacing * em;
    float pen = 0;
    size_t lineStart = quads_.size();
    uint32_t prev = 0;
    int lineIndex = 0;
    // The width is the pen position, so trailing spaces count. Clearing prev stops kerning from
    // reaching across a line break.
    auto endLine = [&] {
        lines.push_back({lineStart, quads_.size() - lineStart, pen});
        pen = 0;
        prev = 0;
        lineStart = quads_.size();
        ++lineIndex;
    };
    for (char32_t c : cps) {
        if (c == U'\r') continue;
        if (c == U'\n') {
            endLine();
            continue;
        }
        if (c == U'\t') c = U' ';
        if (prev) pen += f->Kerning(prev, c) * em;
        const Font::Glyph& g = f->GetGlyph(c);
        // A glyph that is not visible gets no quad but still moves the pen.
        if (g.visible) {
            // The top of the block is y = 0, so the first baseline lies one ascender below it and
            // later ones step further down.
            float baseline = -f->ascender() * em - lineIndex * lineH;
            // Each quad holds two boxes: the full glyph rectangle that matches the texture
            // coordinates, and the ink box that Emit trims towards.
            quads_.push_back({pen + g.left * em, baseline + (g.top - g.height) * em,
                              pen + (g.left + g.width) * em, baseline + g.top * em, g.u0, g.v0,
                              g.u1, g.v1, pen + g.inkLeft * em,
                              baseline + (g.inkTop - g.inkHeight) * em,
                              pen + (g.inkLeft + g.inkWidth) * em, baseline + g.inkTop * em});
        }
        pen += g.advance * em;
        prev = c;
    }
    // Closes the last line, which has no newline of its own. Empty text thus still makes one line,
    // and a trailing newline adds an empty one.
    endLine();

    float blockW = 0;
    for (auto& l : lines) blockW = std::max(blockW, l.width);
    float blockH = lines.size() * lineH;
    // Spacing applies between lines only: three lines of height 1.2 with spacing 2 take 2 * 2.4 +
    // 1.2 = 6.
    if (!lines.empty()) blockH = (lines.size() - 1) * lineH + f->lineHeight() * em;
    // MiddleRight is 5, giving column 2 and row 1: the block moves left by its full width and up
    // by half its height.
    int ax = static_cast<int>(anchor) % 3, ay = static_cast<int>(anchor) / 3;
    float ox = ax == 0 ? 0 : ax == 1 ? -blockW / 2 : -blockW;
    float oy = ay == 0 ? 0 : ay == 1 ? blockH / 2 : blockH;
    for (auto& l : lines) {
        float shift = alignment == TextAlignment::Left     ? 0
                      : alignment == TextAlignment::Center ? (blockW - l.width) / 2
                                                           : blockW - l.width;
        for (size_t i = l.first; i < l.first + l.count; ++i) {
            quads_[i].x0 += ox + shift, quads_[i].x1 += ox + shift;
            quads_[i].y0 += oy, quads_[i].y1 += oy;
            quads_[i].ix0 += ox + shift, quads_[i].ix1 += ox + shift;
            quads_[i].iy0 += oy, quads_[i].iy1 += oy;
        }
    }
    boundsMin_ = {ox, oy - blockH};
    boundsMax_ = {ox + blockW, oy};
}

std::pair<Vector2, Vector2> TextMesh::localBounds() {
    Layout();
    return {boundsMin_, boundsMax_};
}

void TextMesh::Emit(GeometrySink& sink, const Camera& camera) {
    Layout();
    // This also covers a null font, which leaves no quads, so f can be used below.
    if (quads_.empty()) return;
    Font* f = activeFont();
    sink.SetState(sharedMaterial(), f->atlas().get());
    Matrix4x4 m = transform()->localToWorldMatrix();
    // Most of a glyph quad is the distance field's spread around the outline; only about two
    // pixels of it on screen (the edge's antialiasing, plus a texel for filtering) are kept.
    // The size of an em on screen, along the text's shorter axis, sets how much that is.
    float em = emSize();
    // Projecting the origin and one em along each axis brings the transform's scale and the camera
    // into the measure.
    Vector3 o = camera.WorldToScreenPoint(m.MultiplyPoint3x4({0, 0, 0}));
    Vector3 ex = camera.WorldToScreenPoint(m.MultiplyPoint3x4({em, 0, 0}));
    Vector3 ey = camera.WorldToScreenPoint(m.MultiplyPoint3x4({0, em, 0}));
    float pxPerEm = std::min(Vector2(ex.x - o.x, ex.y - o.y).magnitude(),
                             Vector2(ey.x - o.x, ey.y - o.y).magnitude()) *
                    std::clamp(RenderSettings::resolutionScale, 0.1f, 1.0f);
    float texel = em / Font::kPixelSize;
    // When an em covers half of kPixelSize pixels, 2 * 2 + 1 = 5 texels stay around the ink. A
    // size of zero gives a margin so large that the full quad is kept.
    float keep = pxPerEm > 0 ? (2.0f * Font::kPixelSize / pxPerEm + 1.0f) * texel : 1e30f;
    for (auto& q : quads_) {
        float x0 = std::max(q.x0, q.ix0 - keep), x1 = std::min(q.x1, q.ix1 + keep);
        float y0 = std::max(q.y0, q.iy0 - keep), y1 = std::min(q.y1, q.iy1 + keep);
        // texture coordinates follow the trimmed corners (v0 is the quad's top)
        float su = (q.u1 - q.u0) / (q.x1 - q.x0), sv = (q.v1 - q.v0) / (q.y1 - q.y0);
        // The order is left, top, right, bottom. Cutting a quarter of the width off the left moves
        // u a quarter of the way from u0 to u1; v is measured down from the untrimmed top.
        Vector4 uv{q.u0 + (x0 - q.x0) * su, q.v0 + (q.y1 - y1) * sv, q.u0 + (x1 - q.x0) * su,
                   q.v0 + (q.y1 - y0) * sv};
        const Vector3 c[4] = {m.MultiplyPoint3x4({x0, y0, 0}), m.MultiplyPoint3x4({x1, y0, 0}),
                              m.MultiplyPoint3x4({x1, y1, 0}), m.MultiplyPoint3x4({x0, y1, 0})};
        sink.AddQuad(c, uv, color);
    }
}

}  // namespace platform
