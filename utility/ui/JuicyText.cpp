/*
 * Animates a text with two coroutines on the shared CoroutineManager. TextPop sets the string and
 * then drives scale, opacity and shadow through LerpView; NumberCount moves a value along a curve
 * and starts a new pop whenever the whole number changes. At most one of each is tracked, and
 * starting another stops its predecessor. Both coroutines can outlive the component, so after a
 * wait they test their Ref before touching any member.
 */
#include "utility/ui/JuicyText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "utility/core/CoroutineManager.h"
#include "utility/ease/EaseUtility.h"

namespace QuokilGames {

using platform::Vector3;

namespace {
// A decimal integer with an optional sign and white space around it; anything else is 0.
int ParseShownNumber(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    // from_chars accepts a minus sign but no plus, so the plus is skipped by hand.
    if (begin < end && text[begin] == '+') ++begin;
    int value = 0;
    auto [ptr, ec] = std::from_chars(text.data() + begin, text.data() + end, value);
    // The whole trimmed text must be a number: " +42 " gives 42, while "42 pts" stops early and
    // gives 0, as does a value too large for int.
    if (ec != std::errc() || ptr != text.data() + end || begin == end) return 0;
    return value;
}
}  // namespace

void JuicyText::Awake() {
    shadow = GetComponent<platform::ui::Shadow>();
    // Kept as the reference for fading. Scaling the shadow's current alpha instead would shrink it
    // further with every pop.
    if (shadow) initShadowColor = shadow->effectColor();
}

platform::ui::Text* JuicyText::textComponent() {
    if (!textComponent_) textComponent_ = GetComponent<platform::ui::Text>();
    return textComponent_.get();
}

platform::Transform* JuicyText::ScaleTargetTransform() {
    // A root object has no parent to scale, so it scales itself.
    if (scaleTarget == ScaleTarget::Parent && transform()->parent()) return transform()->parent();
    return transform();
}

void JuicyText::SetTextInstant(const std::string& text) {
    if (platform::ui::Text* t = textComponent()) t->SetText(text);
}

void JuicyText::SetTextColor(platform::Color color) {
    if (platform::ui::Text* t = textComponent()) t->SetColor(color);
}

void JuicyText::SetTextLerpView(float param) {
    LerpView(param, startScale, animationEaseType);
}

void JuicyText::LerpView(float param, Vector3 fromScale, EaseStyle ease) {
    const float e = EaseUtility::EasedLerp(0.0f, 1.0f, param, ease);
    // With an eased value of 0.75, a start scale of 2 gives 2 + (1 - 2) * 0.75 = 1.25; at 1 the
    // scale is exactly one, whatever the start.
    ScaleTargetTransform()->SetLocalScale(fromScale + (Vector3::one() - fromScale) * e);
    if (platform::ui::Text* t = textComponent()) {
        platform::Color c = t->color();
        c.a = isChangeOpacity ? e : 1.0f;
        t->SetColor(c);
    }
    if (shadow) {
        platform::Color c = initShadowColor;
        // The text fades with the eased value, the shadow with the plain fraction.
        c.a = isChangeOpacity ? platform::Mathf::Clamp01(param) * initShadowColor.a
                              : initShadowColor.a;
        shadow->SetEffectColor(c);
    }
}

platform::Coroutine JuicyText::SetTextAnimation(const std::string& text, bool isPlayParticle) {
    return SetTextAnimation(text, startScale, animationDuration, animationEaseType, isPlayParticle);
}

platform::Coroutine JuicyText::SetTextAnimation(const std::string& text, Vector3 fromScale,
                                                float duration, EaseStyle ease,
                                                bool isPlayParticle) {
    CoroutineManager* host = CoroutineManager::Instance();
    // Without a host nothing is started and the text is left unchanged.
    if (!host) return {};
    // Two pops at once would both write the scale and alpha in every frame.
    if (currentTextCoroutine.IsRunning()) host->StopCoroutine(currentTextCoroutine);
    if (_particleToPlay) _particleToPlay();  // every pop plays it, as the effect is authored
    currentTextCoroutine = host->StartCoroutine(TextPop(this, text, fromScale, duration, ease));
    return currentTextCoroutine;
}

platform::Coroutine JuicyText::PlayAnimation(Vector3 fromScale, float duration, EaseStyle ease,
                                             bool isPlayParticle) {
    platform::ui::Text* t = textComponent();
    return SetTextAnimation(t ? t->text() : std::string(), fromScale, duration, ease,
                            isPlayParticle);
}

// Takes the text by value: the coroutine resumes after its caller has returned, when a referenced
// string, often a temporary from NumberCount, would be gone.
platform::Routine JuicyText::TextPop(platform::Ref<JuicyText> self, std::string text,
                                     Vector3 fromScale, float duration, EaseStyle ease) {
    if (platform::ui::Text* t = textComponent()) {
        t->SetText(text);
        platform::Color c = t->color();
        // Not shown for a frame: the loop below reaches LerpView before its first wait and sets
        // the alpha again.
        c.a = 0.0f;
        t->SetColor(c);
    }
    ScaleTargetTransform()->SetLocalScale(fromScale);
    float elapsed = 0.0f;
    for (;;) {
        // Ends on exactly 1. With a duration of 0.5 and frames of 0.2 s the fractions are 0.4, 0.8
        // and 1.2, then 1. A duration of 0 finishes here at once and never reaches the division.
        if (elapsed >= duration) {
            LerpView(1.0f, fromScale, ease);
            co_return;
        }
        elapsed += platform::Time::deltaTime;
        LerpView(elapsed / duration, fromScale, ease);
        co_await platform::NextFrame();
        if (!self) co_return;  // the text went away while the host kept running
    }
}

platform::Coroutine JuicyText::SetNumberAnimation(int number, float numberDuration,
                                                  const std::string& extraTextInFront,
                                                  const std::string& extraTextInEnd, float delay) {
    CoroutineManager* host = CoroutineManager::Instance();
    if (!host) return {};
    // Stops only the count; a pop it has started runs on until the next one replaces it.
    if (currentNumberCoroutune.IsRunning()) host->StopCoroutine(currentNumberCoroutune);
    currentNumberCoroutune = host->StartCoroutine(
        NumberCount(this, number, numberDuration, extraTextInFront, extraTextInEnd, delay));
    return currentNumberCoroutune;
}

platform::Routine JuicyText::NumberCount(platform::Ref<JuicyText> self, int number,
                                         float numberDuration, std::string front, std::string end,
                                         float delay) {
    if (delay != 0.0f) {
        co_await platform::WaitForSeconds(delay);
        if (!self) co_return;
    }
    platform::ui::Text* t = textComponent();
    // Read after the delay, so the count starts from whatever is shown by then.
    const int start = ParseShownNumber(t ? t->text() : std::string());
    float progress = 0.0f;
    // Starting equal to the shown number holds back the first pop until the value really changes.
    int lastShown = start;
    // A duration of 0 (or below) finishes at once instead of dividing by it.
    const float rate = numberDuration > 0.0f ? 1.0f / numberDuration : 1e30f;
    for (bool first = true;; first = false) {
        if (!first && progress > 1.0f) {
            // Built from the integer target, not the curve: a float cannot hold every int above
            // 16,777,216. This last pop plays even if the target is already on show.
            SetTextAnimation(front + std::to_string(number) + end, false);
            co_return;
        }
        progress += rate * platform::Time::deltaTime;
        // Past the end the curve is not extrapolated: a long frame must not show a number
        // beyond the target.
        const float value =
            EaseUtility::EasedLerp(static_cast<float>(start), static_cast<float>(number),
                                   std::min(progress, 1.0f), numberEaseType);
        // Rounds down in both directions: 9.9 shows as 9, so a count up to 10 reaches 10 only at
        // its end, while a count down from 10 leaves it almost at once.
        const int shown = static_cast<int>(std::floor(value));
        if (shown != lastShown) {
            lastShown = shown;
            // Cuts off the pop still running, so a fast count restarts it with each new number.
            SetTextAnimation(front + std::to_string(shown) + end, false);
        }
        co_await platform::NextFrame();
        if (!self) co_return;
    }
}

}  // namespace QuokilGames
