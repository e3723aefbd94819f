/*
 * Recolours a graphic's finished mesh by multiplying vertex colours with a gradient tint. Setters
 * only store a value and mark the graphic dirty; the work happens when ModifyMesh is called with
 * the mesh and picks one of two ways. Global derives the tint from a vertex's position within the
 * graphic, Local from its place within its group of four. Both skip vertices that differ from the
 * graphic's own colour unless overwriting is on.
 */
#include "utility/ui/Gradient.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace QuokilGames {

using platform::Color;
using platform::ui::Color32;
using platform::ui::UIVertex;

namespace {
Color32 Tint(Color32 vertex, Color tint) {
    // Multiplying keeps the vertex's own colour in play: a white vertex takes the tint as it is, a
    // black one stays black.
    return Color32::From(vertex.ToColor() * tint);
}
}  // namespace

void Gradient::Awake() {
    targetGraphic = GetComponent<platform::ui::Graphic>();
}

void Gradient::SetGradientMode(QuokilGames::GradientMode mode) {
    _gradientMode = mode;
    if (targetGraphic) targetGraphic->SetVerticesDirty();
}
void Gradient::SetGradientDir(QuokilGames::GradientDir dir) {
    _gradientDir = dir;
    if (targetGraphic) targetGraphic->SetVerticesDirty();
}
void Gradient::SetOverwriteAllColor(bool overwrite) {
    _overwriteAllColor = overwrite;
    if (targetGraphic) targetGraphic->SetVerticesDirty();
}
void Gradient::SetVertex1(Color c) {
    _vertex1 = c;
    Refresh();
}
void Gradient::SetVertex2(Color c) {
    _vertex2 = c;
    Refresh();
}
void Gradient::Refresh() {
    if (targetGraphic) targetGraphic->SetAllDirty();
}

bool Gradient::CompareCarefully(Color col1, Color col2) {
    // The limit lies below one 8-bit step (1/255, about 0.0039) and above half a step. A colour
    // rounded to 8 bits still matches its source, while two 8-bit values one step apart do not.
    return std::fabs(col1.r - col2.r) < 0.003f && std::fabs(col1.g - col2.g) < 0.003f &&
           std::fabs(col1.b - col2.b) < 0.003f && std::fabs(col1.a - col2.a) < 0.003f;
}

void Gradient::ModifyMesh(platform::ui::VertexHelper& vh) {
    if (!IsActive() || vh.currentVertCount() == 0) return;
    // Looked up here as well, in case the mesh is built before Awake has set it.
    if (!targetGraphic) targetGraphic = GetComponent<platform::ui::Graphic>();
    if (!targetGraphic) return;
    if (_gradientMode == QuokilGames::GradientMode::Global)
        ModifyGlobal(vh);
    else
        ModifyLocal(vh);
}

// The change of direction is stored, so a diagonal does not come back when the mode is later
// switched to Local.
void Gradient::ModifyGlobal(platform::ui::VertexHelper& vh) {
    // One gradient across the whole graphic has no diagonal form; the setting stays vertical.
    if (_gradientDir == QuokilGames::GradientDir::DiagonalLeftToRight ||
        _gradientDir == QuokilGames::GradientDir::DiagonalRightToLeft)
        _gradientDir = QuokilGames::GradientDir::Vertical;
    const bool vertical = _gradientDir == QuokilGames::GradientDir::Vertical;
    auto coordinate = [&](const UIVertex& v) { return vertical ? v.position.y : v.position.x; };

    std::vector<UIVertex> stream;
    vh.GetUIVertexStream(stream);
    if (stream.empty()) return;
    // Takes the stream's first vertex as the _vertex1 end and its last as the _vertex2 end. The
    // height may be negative: with the first at x = 0 and the last at x = 100 it is -100, and a
    // vertex at 0 gets (0 - 100) / -100 = 1, still _vertex1.
    float bottom = coordinate(stream.back());
    float top = coordinate(stream.front());
    float height = top - bottom;
    if (height == 0.0f) {
        // The list of a single quad (a plain image) or of one line of text begins and ends on
        // the same corner; measure the graphic's extent over all its vertices instead.
        auto [lo, hi] = std::minmax_element(
            stream.begin(), stream.end(),
            [&](const UIVertex& a, const UIVertex& b) { return coordinate(a) < coordinate(b); });
        bottom = coordinate(*lo);
        top = coordinate(*hi);
        height = top - bottom;
    }
    const Color graphicColor = targetGraphic->color();
    for (int i = 0; i < vh.currentVertCount(); ++i) {
        UIVertex v;
        vh.PopulateUIVertex(v, i);
        if (!_overwriteAllColor && !platform::ui::ColorEquals(v.color.ToColor(), graphicColor))
            continue;
        // A graphic without extent (all vertices on one line) takes the middle of the gradient.
        const float t =
            height == 0.0f ? 0.5f : platform::Mathf::Clamp01((coordinate(v) - bottom) / height);
        // With the bottom at 0 and the top at 40, a vertex at 30 has t = 0.75, so white over black
        // gives a grey of 0.75. Clamping gives vertices beyond either end that end's colour.
        const Color tint = _vertex2 + (_vertex1 - _vertex2) * t;
        v.color = Tint(v.color, tint);
        vh.SetUIVertex(v, i);
    }
}

void Gradient::ModifyLocal(platform::ui::VertexHelper& vh) {
    const Color graphicColor = targetGraphic->color();
    // Used by the diagonals for the two corners that lie off the chosen diagonal.
    const Color middle = (_vertex1 + _vertex2) / 2.0f;
    for (int i = 0; i < vh.currentVertCount(); ++i) {
        UIVertex v;
        vh.PopulateUIVertex(v, i);
        if (!_overwriteAllColor && !CompareCarefully(v.color.ToColor(), graphicColor)) continue;
        // Relies on each quad being four consecutive vertices in the same corner order. Vertex 6
        // is corner 2, which takes _vertex2 when vertical; the cases fit corners running round the
        // quad from 0 at the top left to 3 at the bottom left.
        const int corner = i % 4;
        Color tint;
        switch (_gradientDir) {
            case QuokilGames::GradientDir::Vertical:
                tint = corner < 2 ? _vertex1 : _vertex2;
                break;
            case QuokilGames::GradientDir::Horizontal:
                tint = corner == 0 || corner == 3 ? _vertex1 : _vertex2;
                break;
            case QuokilGames::GradientDir::DiagonalLeftToRight:
                tint = corner == 0 ? _vertex1 : corner == 2 ? _vertex2 : middle;
                break;
            case QuokilGames::GradientDir::DiagonalRightToLeft:
                tint = corner == 1 ? _vertex1 : corner == 3 ? _vertex2 : middle;
                break;
            default:
                continue;  // not a direction: the colour stays as it is
        }
        v.color = Tint(v.color, tint);
        vh.SetUIVertex(v, i);
    }
}

}  // namespace QuokilGames
