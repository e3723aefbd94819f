#pragma once
// JuicyText: makes changes of a UI text lively. A new text pops in from a larger scale while
// fading in; a number counts up or down to a target, popping at every change of the shown
// value. The animations run on the shared sequence host, so they go on while the text's own
// object is inactive.
#include <functional>
#include <string>

#include "platform/core/Coroutine.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"
#include "utility/ease/EaseStyle.h"

namespace QuokilGames {

class JuicyText : public platform::Component {
  public:
    enum class ScaleTarget { Self = 0, Parent = 1 };

    void SetTextInstant(const std::string& text);
    void ClearTextInstant() { SetTextInstant(""); }
    void SetTextColor(platform::Color color);

    // Pops in `text` with the component's settings.
    platform::Coroutine SetTextAnimation(const std::string& text, bool isPlayParticle);
    // The same with the given start scale, duration and curve, which drive the whole pop.
    platform::Coroutine SetTextAnimation(const std::string& text, platform::Vector3 startScale,
                                         float animationDuration, EaseStyle animationEaseType,
                                         bool isPlayParticle);
    // Pops the current text again.
    platform::Coroutine PlayAnimation(platform::Vector3 startScale, float animationDuration,
                                      EaseStyle animationEaseType, bool isPlayParticle);
    // Counts from the number now shown (0 when the text is not a plain integer) to `number`
    // over `numberDuration` seconds, after `delay` seconds.
    platform::Coroutine SetNumberAnimation(int number, float numberDuration,
                                           const std::string& extraTextInFront,
                                           const std::string& extraTextInEnd, float delay);
    // Shows the pop at fraction `param` (0 start, 1 done).
    void SetTextLerpView(float param);

    platform::ui::Text* textComponent();
    bool isHasShadow() const { return static_cast<bool>(shadow); }

    void Awake() override;

    ScaleTarget scaleTarget = ScaleTarget::Self;
    platform::Vector3 startScale{2.0f, 2.0f, 2.0f};
    float animationDuration = 0.5f;
    EaseStyle animationEaseType = EaseStyle::CubicEaseOut;
    bool isChangeOpacity = true;
    EaseStyle numberEaseType = EaseStyle::CubicEaseInOut;
    // Played at the start of every text animation (bind a particle system's Play); may be empty.
    std::function<void()> _particleToPlay;

    platform::Ref<platform::ui::Shadow> shadow;
    platform::Color initShadowColor;
    platform::Coroutine currentTextCoroutine;
    platform::Coroutine currentNumberCoroutune;

  private:
    platform::Transform* ScaleTargetTransform();
    void LerpView(float param, platform::Vector3 fromScale, EaseStyle ease);
    platform::Routine TextPop(platform::Ref<JuicyText> self, std::string text,
                              platform::Vector3 fromScale, float duration, EaseStyle ease);
    platform::Routine NumberCount(platform::Ref<JuicyText> self, int number, float numberDuration,
                                  std::string front, std::string end, float delay);
    platform::Ref<platform::ui::Text> textComponent_;
};

}  // namespace QuokilGames
