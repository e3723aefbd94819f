/*
 * Shows the tap hint by alternating two coroutines until the score reaches kHintScore. Init
 * decides whether the hint applies and starts Tut; Idle runs while the avatar rests and Air while
 * it flies, with tutOn passing from one to the other. Update separately keeps the sprite's place
 * and tint.
 */
#include "game/ui/TutorialText.h"

#include "game/gameplay/LevelDesign.h"
#include "game/gameplay/PlayerBehavior.h"
#include "game/visual/ColorChanger.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/store/PlayerPrefs.h"

namespace game {

using namespace platform;

void TutorialText::Awake() {
    tap = GetComponent<SpriteRenderer>();
}

void TutorialText::Init() {
    // With no stored best, the current run's score stands in for it.
    if (PlayerPrefs::GetInt("Score", LevelDesign::score) > kMaxBestScore) {
        gameObject()->SetActive(false);
        return;
    }
    // A hint hidden in an earlier run comes back once the best score is low again (the data
    // was deleted).
    gameObject()->SetActive(true);
    player = PlayerBehavior::instance;
    tutOn = false;
    // Keeps a repeated Init from leaving two loops that fight over the sprite.
    StopCoroutine("Tut");
    StartCoroutine("Tut", Tut());
}

void TutorialText::Update() {
    // Until Init has set the player, the global instance is followed.
    PlayerBehavior* avatar = player ? player.get() : PlayerBehavior::instance.get();
    const float z = avatar ? avatar->transform()->position().z : transform()->position().z;
    transform()->SetPosition({0.0f, 2.5f, z});
    if (SpriteRenderer* r = tap) {
        if (ColorChanger* source = ColorChanger::instance()) {
            const Color a = source->colorA;
            // Only the tint follows the theme; the sprite keeps its own alpha.
            r->color = {a.r, a.g, a.b, r->color.a};
        }
    }
}

void TutorialText::Show(bool shown) {
    if (SpriteRenderer* r = tap) r->SetEnabled(shown);
}

Routine TutorialText::Tut() {
    while (LevelDesign::score < kHintScore) {
        co_await Idle();
        // A jump before the rest hint appeared leaves tutOn false, so Air is skipped and that
        // flight shows no hint.
        if (tutOn) co_await Air();
        co_await NextFrame();
    }
}

Routine TutorialText::Idle() {
    float t = 1.0f;
    while (true) {
        PlayerBehavior* avatar = player;
        if (!avatar || avatar->isInAir) {
            Show(false);
            co_return;
        }
        // Scaled time, so the one-second wait stretches when the game is slowed. Each call of Idle
        // starts it again at 1.
        t -= Time::deltaTime;
        if (t < 0.0f) {
            Show(true);
            tutOn = true;
        } else {
            Show(false);
        }
        co_await NextFrame();
    }
}

Routine TutorialText::Air() {
    while (true) {
        PlayerBehavior* avatar = player;
        if (!avatar || !avatar->isInAir) {
            tutOn = false;
            Show(false);
            co_return;
        }
        Show(avatar->transform()->position().y > 5.0f);
        co_await NextFrame();
    }
}

}  // namespace game
