#pragma once
// One line of the credits: coloured each frame as its mode says, and opening its web page
// when tapped.
#include <string>

#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

enum class ColorType {
    NONE = 0,        // colour left as authored
    BACKGROUND = 1,  // the main camera's background: hidden against it
    COLORA = 2,      // the colour cycle's colour A
};

// A credit line as content gives it: its text and the address it opens (" " for none).
struct CreditsLine {
    std::string text;
    std::string url = " ";
    ColorType color = ColorType::COLORA;
};

class CreditsText : public platform::Component {
  public:
    static constexpr const char* kNoUrl = " ";

    ColorType isChangeColor = ColorType::NONE;
    std::string goToUrl = kNoUrl;
    Ref<platform::TextMesh> text;

    // Whether `url` names an address at all (the default single space and blanks do not).
    static bool HasUrl(const std::string& url);

    // Builds a line object under `parent` at `localPosition`: a text mesh, a box collider
    // around the laid-out text (for taps) and this component.
    static CreditsText* Create(platform::Transform* parent, const CreditsLine& line,
                               platform::Vector3 localPosition, float characterSize = 0.1f);

    // Opens the line's address; only http and https addresses reach the browser.
    void Pressed();

    void Start() override;
    void Update() override;
};

}  // namespace game
