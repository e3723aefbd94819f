/*
 * Builds one overlay at a time out of plain scene objects and feeds it from the local game
 * services and review service. Those services call back into the live instance, which runs Show:
 * it takes over the UI page, creates a root with a dimmed backdrop and lets one Build method add
 * the lines of text. LateUpdate watches for the closing tap or a page change and calls Close,
 * which destroys the root and gives the page back. current_ decides whether a screen counts as
 * open, so it has to change together with root_ and texts_.
 */
#include "game/services_ui/ServicesScreen.h"

#include <cmath>
#include <cstdio>

#include "game/general/AssetHolder.h"
#include "game/music/Sfx.h"
#include "game/progression/GlobalDefine.h"
#include "game/progression/LocalGameServices.h"
#include "game/progression/LocalReviewService.h"
#include "game/progression/TrophyTable.h"
#include "game/ui/UIManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"

namespace game {

using namespace platform;

namespace {

constexpr int kFontSize = 64;

// Rounds down, so 99.7 reads "99%" and a row does not show 100% before the progress has reached
// it.
std::string Percent(double progress) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d%%", static_cast<int>(std::floor(progress)));
    return buf;
}

}  // namespace

std::string ServicesScreen::AchievementName(const std::string& id) {
    for (const AchievementRow& a : kAchievements)
        if (id == a.id) return a.name;
    return id;
}

void ServicesScreen::Awake() {
    instance = this;
    // The callbacks look up instance when they run and do not capture this, so a call made while
    // no screen exists does nothing.
    LocalGameServices::Instance().onShowScreen = [](LocalGameServices::Screen s) {
        if (ServicesScreen* screen = instance)
            screen->Show(s == LocalGameServices::Screen::Leaderboard ? Kind::Leaderboard
                                                                     : Kind::Achievements);
    };
    LocalReviewService::Instance().onShowDialog = [] {
        if (ServicesScreen* screen = instance) screen->Show(Kind::Review);
    };
}

void ServicesScreen::OnDestroy() {
    // If a newer screen has already taken over instance, the callbacks now serve that one and must
    // stay connected.
    if (instance.get() != this) return;
    instance = {};
    LocalGameServices::Instance().onShowScreen = nullptr;
    LocalReviewService::Instance().onShowDialog = nullptr;
}

// Kind::None acts as Close. Any other kind opens afresh, even when the same kind is already
// showing, so its figures are read again.
void ServicesScreen::Show(Kind kind) {
    if (kind == Kind::None) {
        Close();
        return;
    }
    if (isOpen()) {
        // One screen at a time: the new one replaces the one open, over the same page.
        if (GameObject* old = root_) Destroy(old);
        root_ = {};
        texts_.clear();
    } else {
        // Saved only when no screen was open. On a replacement the current layer is already
        // kScreenPage, and saving it would make Close return to the screen's own page.
        previousLayer_ = UIManager::currentLayer;
        UIManager::SwitchUI(kScreenPage);
    }
    current_ = kind;
    openedFrame_ = Time::frameCount;
    // Forgets a press made on an earlier screen, so that a replacement needs a full tap of its
    // own.
    pressedWhileOpen_ = false;

    GameObject* root = GameObject::Create("ServicesScreen");
    root->layer = kLayer;
    root->transform()->SetParent(transform(), false);
    root_ = root;
    GameObject* back = GameObject::Create("Dim");
    back->layer = kLayer;
    back->transform()->SetParent(root->transform(), false);
    // The backdrop sits slightly behind the texts in depth and one sorting order below them. With
    // the default view of 4.5 by 8 it measures 5 by 9, which leaves a margin past the edges.
    back->transform()->SetLocalPosition({0, 0, 0.1f});
    back->transform()->SetLocalScale({viewSize.x + 0.5f, viewSize.y + 1.0f, 1});
    auto* sr = back->AddComponent<SpriteRenderer>();
    sr->sprite = Sprites::WhiteSquare();
    sr->color = dim;
    sr->sortingOrder = sortingOrder;

    switch (kind) {
        case Kind::Leaderboard:
            BuildLeaderboard();
            break;
        case Kind::Achievements:
            BuildAchievements();
            break;
        case Kind::Review:
            BuildReview();
            break;
        case Kind::None:
            break;
    }
    Text(AssetHolder::GetTextValue("Tap to close"), -0.42f * viewSize.y, rowSize, lockedColor);
    if (openSfx && Sfx::player) Sfx::player->PlaySFX(openSfx);
}

void ServicesScreen::Close() {
    if (!isOpen()) return;
    // Destroying the root is enough, since the backdrop and the texts are all parented to it.
    if (GameObject* root = root_) Destroy(root);
    root_ = {};
    texts_.clear();
    current_ = Kind::None;
    // Back to the page the screen covered, unless something else has moved the UI on since.
    if (UIManager::currentLayer == kScreenPage) UIManager::SwitchUI(previousLayer_);
}

// Adds one centred line under root_, which Show must have created beforehand. The y is local to
// the root, with 0 at its middle.
void ServicesScreen::Text(const std::string& text, float y, float size, Color color) {
    GameObject* go = GameObject::Create("Text");
    go->layer = kLayer;
    go->transform()->SetParent(static_cast<GameObject*>(root_)->transform(), false);
    go->transform()->SetLocalPosition({0, y, 0});
    auto* t = go->AddComponent<TextMesh>();
    t->text = text;
    t->anchor = TextAnchor::MiddleCenter;
    t->alignment = TextAlignment::Center;
    t->fontSize = kFontSize;
    // Turns a wanted size into a character size for the fixed font size: 64 * 0.1 = 6.4, so a
    // rowSize of 0.2 gives 0.03125.
    t->characterSize = size / (kFontSize * 0.1f);
    t->color = color;
    t->sortingOrder = sortingOrder + 1;
    texts_.push_back(t);
}

void ServicesScreen::BuildLeaderboard() {
    const auto board =
        LocalGameServices::Instance().Leaderboard(GlobalDefine::Leaderboard::HighScore);
    const float top = 0.36f * viewSize.y;
    Text(AssetHolder::GetTextValue("Leaderboard"), top, titleSize, textColor);
    Text(AssetHolder::GetTextValue("Best Score"), top - 1.2f, rowSize, lockedColor);
    // A missing score is told apart by hasScore and not by a value of 0, so a reported 0 still
    // shows as a number, in the larger size.
    Text(board.hasScore ? std::to_string(board.bestScore)
                        : AssetHolder::GetTextValue("No score yet"),
         top - 1.9f, board.hasScore ? titleSize * 1.6f : rowSize, textColor);
}

void ServicesScreen::BuildAchievements() {
    const auto all = LocalGameServices::Instance().Achievements();
    const float top = 0.36f * viewSize.y;
    Text(AssetHolder::GetTextValue("Achievements"), top, titleSize, textColor);
    // With the defaults the rows start at 2.88 - 0.9 = 1.98 and step down by 0.42. Ten rows end at
    // -1.8, above the closing line at -3.36.
    const float step = rowSize * 2.1f;
    float y = top - 0.9f;
    for (const auto& a : all) {
        const std::string state =
            a.unlocked ? AssetHolder::GetTextValue("Unlocked") : Percent(a.progress);
        Text(AchievementName(a.id) + "   " + state, y, rowSize,
             a.unlocked ? textColor : lockedColor);
        y -= step;
    }
}

void ServicesScreen::BuildReview() {
    const float top = 0.2f * viewSize.y;
    Text(AssetHolder::GetTextValue("Enjoying Pulsehop?"), top, titleSize, textColor);
    Text(AssetHolder::GetTextValue("Rate us in the store"), top - 0.8f, rowSize, textColor);
}

// Follows the order in which the lines were added, so each Build method has to add them from the
// top down; Show adds the closing line last.
std::vector<std::string> ServicesScreen::Texts() const {
    std::vector<std::string> out;
    for (const auto& t : texts_)
        if (TextMesh* m = t) out.push_back(m->text);
    return out;
}

void ServicesScreen::LateUpdate() {
    // After every Update, so the UI has already handled this frame's touch: the release that
    // opened the screen is not the tap that closes it, and the tap that closes it reaches no
    // button beneath.
    if (!isOpen()) return;
    // The UI was moved on under the screen (the back key returns the title to its main page):
    // the screen goes with the page it covered.
    if (UIManager::currentLayer != kScreenPage) {
        // The layer is no longer kScreenPage here, so Close leaves the page chosen by the other
        // code in place.
        Close();
        return;
    }
    if (Time::frameCount == openedFrame_ || Input::touchCount() == 0) return;
    const Touch t = Input::GetTouch(0);
    // Only a touch that began under this screen may close it; a finger already down when it opened
    // does nothing on release.
    if (t.phase == TouchPhase::Began) pressedWhileOpen_ = true;
    if (t.phase == TouchPhase::Ended && pressedWhileOpen_) Close();
}

}  // namespace game
