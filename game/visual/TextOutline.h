#pragma once
// A dark or light rim drawn behind a 3D text so that it stays readable on any playfield: the
// text keeps its own colour (which follows the colour cycle and may come close to the
// background's), and the rim, chosen against that colour, keeps at least 3:1 contrast with
// it. The rim is eight copies of the text pushed out in eight directions, drawn just below it.
#include <vector>

#include "game/PlatformTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {
class TextMesh;
}

namespace game {

// WCAG's relative luminance of a colour (0 black, 1 white) and the contrast ratio of two
// (1 to 21).
float RelativeLuminance(platform::Color c);
float ContrastRatio(platform::Color a, platform::Color b);
// The rim for a text of colour `c`: black where black keeps 3:1 or more against it, white
// otherwise (every colour has one of the two at 3:1 or more); the text's alpha.
platform::Color OutlineFor(platform::Color c);

class TextOutline : public platform::Component {
  public:
    // The rim's width as a share of the text's em size.
    float width = 0.06f;

    void Start() override;
    void LateUpdate() override;
    const std::vector<Ref<platform::TextMesh>>& copies() const { return copies_; }

  private:
    Ref<platform::TextMesh> text_;
    std::vector<Ref<platform::TextMesh>> copies_;
};

}  // namespace game
