#pragma once
// The desktop's screens of the game services and of the review service, drawn in the game on
// the "UI" layer: the leaderboard (the player's best reported score), the achievements (each
// with its progress) and the rating dialog. The component builds the screen's objects beneath
// its own object when one opens and removes them when it closes; a tap (press and release)
// anywhere closes it. While a screen is open the UI sits on a page of its own, so the title's
// buttons and its tap-to-start leave the touches to the screen; closing returns to the page
// that was current. The screen also closes when something else moves the UI to another page
// (the title's back key).
//
// Place the object beneath the UI camera object, at the depth where the UI's pages are drawn.
// It connects itself to LocalGameServices and LocalReviewService on creation.
#include <string>
#include <vector>

#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class ServicesScreen : public platform::Component {
  public:
    enum class Kind { None, Leaderboard, Achievements, Review };

    static inline Ref<ServicesScreen> instance;

    // The UI page shown while a screen is open: no page of the template uses it.
    static constexpr int kScreenPage = 7;
    static constexpr int kLayer = 5;  // "UI"

    // Authored look: the size of the view it covers (world units), the text sizes, colours,
    // the first sorting order used.
    platform::Vector2 viewSize{4.5f, 8.0f};
    float titleSize = 0.34f;
    float rowSize = 0.2f;
    platform::Color dim{0.0f, 0.0f, 0.0f, 0.88f};
    platform::Color textColor{1.0f, 1.0f, 1.0f, 1.0f};
    platform::Color lockedColor{0.55f, 0.55f, 0.55f, 1.0f};
    int sortingOrder = 500;
    Clip openSfx;

    void Show(Kind kind);
    void Close();
    Kind current() const { return current_; }
    bool isOpen() const { return current_ != Kind::None; }
    // The texts on screen, top to bottom.
    std::vector<std::string> Texts() const;

    // The shown name of an achievement of kAchievements (the id itself for another one).
    static std::string AchievementName(const std::string& id);

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

  private:
    void Text(const std::string& text, float y, float size, platform::Color color);
    void BuildLeaderboard();
    void BuildAchievements();
    void BuildReview();

    Kind current_ = Kind::None;
    Ref<platform::GameObject> root_;
    std::vector<Ref<platform::TextMesh>> texts_;
    int previousLayer_ = 0;
    int openedFrame_ = -1;
    bool pressedWhileOpen_ = false;
};

}  // namespace game
