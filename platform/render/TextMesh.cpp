#include "platform/render/TextMesh.h"

#include "platform/core/Transform.h"
#include "platform/render/GeometrySink.h"

namespace platform {

Font* TextMesh::activeFont() const { return font ? font : Font::Default(); }

void TextMesh::Layout() {
    Font* f = activeFont();
    float em = emSize();
    if (f == laidFont_ && text == laidText_ && em == laidEm_ && lineSpacing == laidSpacing_ && anchor == laidAnchor_ &&
        alignment == laidAlign_)
        return;
    laidFont_ = f, laidText_ = text, laidEm_ = em, laidSpacing_ = lineSpacing, laidAnchor_ = anchor, laidAlign_ = alignment;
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
        if (g.visible) {
            float baseline = -f->ascender() * em - lineIndex * lineH;
            quads_.push_back({pen + g.left * em, baseline + (g.top - g.height) * em, pen + (g.left + g.width) * em,
                              baseline + g.top * em, g.u0, g.v0, g.u1, g.v1});
        }
        pen += g.advance * em;
        prev = c;
    }
    endLine();

    float blockW = 0;
    for (auto& l : lines) blockW = std::max(blockW, l.width);
    float blockH = lines.size() * lineH;
    if (!lines.empty()) blockH = (lines.size() - 1) * lineH + f->lineHeight() * em;
    int ax = static_cast<int>(anchor) % 3, ay = static_cast<int>(anchor) / 3;
    float ox = ax == 0 ? 0 : ax == 1 ? -blockW / 2 : -blockW;
    float oy = ay == 0 ? 0 : ay == 1 ? blockH / 2 : blockH;
    for (auto& l : lines) {
        float shift = alignment == TextAlignment::Left ? 0 : alignment == TextAlignment::Center ? (blockW - l.width) / 2 : blockW - l.width;
        for (size_t i = l.first; i < l.first + l.count; ++i) {
            quads_[i].x0 += ox + shift, quads_[i].x1 += ox + shift;
            quads_[i].y0 += oy, quads_[i].y1 += oy;
        }
    }
    boundsMin_ = {ox, oy - blockH};
    boundsMax_ = {ox + blockW, oy};
}

std::pair<Vector2, Vector2> TextMesh::localBounds() {
    Layout();
    return {boundsMin_, boundsMax_};
}

void TextMesh::Emit(GeometrySink& sink, const Camera&) {
    Layout();
    if (quads_.empty()) return;
    Font* f = activeFont();
    sink.SetState(sharedMaterial(), f->atlas().get());
    Matrix4x4 m = transform()->localToWorldMatrix();
    for (auto& q : quads_) {
        const Vector3 c[4] = {m.MultiplyPoint3x4({q.x0, q.y0, 0}), m.MultiplyPoint3x4({q.x1, q.y0, 0}),
                              m.MultiplyPoint3x4({q.x1, q.y1, 0}), m.MultiplyPoint3x4({q.x0, q.y1, 0})};
        sink.AddQuad(c, Vector4{q.u0, q.v0, q.u1, q.v1}, color);
    }
}

}  // namespace platform
