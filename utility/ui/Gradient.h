#pragma once
// Gradient: a mesh effect that tints a UI graphic's vertices with a two-colour gradient, across
// the whole graphic (Global) or on every quad (Local). Unless told to overwrite every colour,
// it tints only vertices coloured like the graphic itself, so parts coloured otherwise keep
// their colour.
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/Graphic.h"

namespace QuokilGames {

enum class GradientMode : int { Global = 0, Local = 1 };
enum class GradientDir : int {
    Vertical = 0,
    Horizontal = 1,
    DiagonalLeftToRight = 2,
    DiagonalRightToLeft = 3
};

class Gradient : public platform::ui::BaseMeshEffect {
  public:
    // Each setter stores the value and has the graphic rebuilt (the colours ask for a full
    // refresh, the rest for new vertices).
    QuokilGames::GradientMode GetGradientMode() const { return _gradientMode; }
    void SetGradientMode(QuokilGames::GradientMode mode);
    QuokilGames::GradientDir GetGradientDir() const { return _gradientDir; }
    void SetGradientDir(QuokilGames::GradientDir dir);
    bool OverwriteAllColor() const { return _overwriteAllColor; }
    void SetOverwriteAllColor(bool overwrite);
    platform::Color Vertex1() const { return _vertex1; }
    void SetVertex1(platform::Color c);
    platform::Color Vertex2() const { return _vertex2; }
    void SetVertex2(platform::Color c);
    void Refresh();

    void ModifyMesh(platform::ui::VertexHelper& vh) override;
    // True when every channel differs by less than 0.003 (a looser test than the engine's
    // colour equality, which 8-bit vertex colours rarely pass).
    static bool CompareCarefully(platform::Color col1, platform::Color col2);

    void Awake() override;

    platform::Ref<platform::ui::Graphic> targetGraphic;

  private:
    void ModifyGlobal(platform::ui::VertexHelper& vh);
    void ModifyLocal(platform::ui::VertexHelper& vh);

    QuokilGames::GradientMode _gradientMode = QuokilGames::GradientMode::Global;
    QuokilGames::GradientDir _gradientDir = QuokilGames::GradientDir::Vertical;
    bool _overwriteAllColor = false;
    platform::Color _vertex1 = platform::Color::white();
    platform::Color _vertex2 = platform::Color::black();
};

}  // namespace QuokilGames
