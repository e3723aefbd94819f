/*
 * Turns a comma-separated script into a list of steps and plays it against the running game, one
 * step at a time. Parse checks each item and stores it with its argument, already converted where
 * a number is needed. OnAfterLateUpdate then works from the current step: actions press the
 * pointer or a key or suspend the bot, while the other steps hold the script until Reached reports
 * their condition. Presses are released on the following call, and a frame counter spaces the
 * steps out. When no steps are left, the application quits.
 */
#include "app/Tour.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "game/autoplay/Autoplay.h"
#include "game/gameplay/GameController.h"
#include "game/gameplay/HotSpot.h"
#include "game/gameplay/LevelDesign.h"
#include "game/gameplay/Plat.h"
#include "game/gameplay/PlayerBehavior.h"
#include "game/gameplay/TextController.h"
#include "game/gameplay/TextFlash.h"
#include "game/general/AssetHolder.h"
#include "game/title/SongSwitcher.h"
#include "game/title/TitleCam.h"
#include "game/ui/ContinuePanel.h"
#include "game/ui/UIManager.h"
#include "platform/core/Application.h"
#include "platform/core/Input.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"

namespace app {

using namespace platform;
using namespace game;

namespace {

// Gives None for an unknown name. Parse rejects such steps, so the later lookup during playback
// needs no check of its own.
KeyCode TourKey(const std::string& name) {
    static const std::pair<const char*, KeyCode> keys[] = {
        {"escape", KeyCode::Escape}, {"space", KeyCode::Space}, {"return", KeyCode::Return},
        {"up", KeyCode::Up},         {"down", KeyCode::Down},   {"left", KeyCode::Left},
        {"right", KeyCode::Right}};
    for (const auto& [n, k] : keys)
        if (name == n) return k;
    return KeyCode::None;
}

bool NeedsArg(const std::string& w) {
    return w == "tap" || w == "tapat" || w == "song" || w == "key" || w == "wait" || w == "layer" ||
           w == "scene" || w == "score" || w == "continue";
}
// Each name accepted here needs a branch in OnAfterLateUpdate or Reached. Without one, the step
// would fall through to the final return in Reached and pass at once.
bool Known(const std::string& w) {
    return NeedsArg(w) || w == "title" || w == "idle" || w == "play" || w == "stomp" ||
           w == "landing" || w == "hotspot" || w == "combo" || w == "lit";
}
}  // namespace

// Appends to steps_ as it goes, so steps before a bad item stay stored when this returns false.
// Items are not trimmed: a space after a comma becomes part of the name and the step is refused.
bool Tour::Parse(const std::string& script, std::string& error) {
    std::stringstream in(script);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (item.empty()) continue;
        Step s;
        // Only the first colon splits, so an argument may contain colons itself: "tap:a:b" taps
        // the object "a:b".
        const size_t colon = item.find(':');
        s.what = item.substr(0, colon);
        if (colon != std::string::npos) s.arg = item.substr(colon + 1);
        // The equality catches both mistakes: a missing argument (true == true) and an unwanted
        // one (false == false), as in "title:3".
        if (!Known(s.what) || NeedsArg(s.what) == s.arg.empty()) {
            error = "PULSEHOP_TOUR: cannot read the step '" + item + "'";
            return false;
        }
        if (s.what == "key" && TourKey(s.arg) == KeyCode::None) {
            error = "PULSEHOP_TOUR: the key '" + s.arg +
                    "' is not escape, space, return, up, down, left or right";
            return false;
        }
        if (s.what == "tapat") {
            const size_t slash = s.arg.find('/');
            try {
                s.number = std::stof(s.arg.substr(0, slash));
                // A negative second share marks the step as unreadable. "0.5/0.6" gives 0.5 and
                // 0.6, while "0.5" has no slash, gets -1 and is refused below.
                s.number2 = slash == std::string::npos ? -1.0f : std::stof(s.arg.substr(slash + 1));
            } catch (...) {
                s.number2 = -1.0f;
            }
            if (s.number2 < 0.0f) {
                error = "PULSEHOP_TOUR: '" + item + "' wants two shares such as 0.5/0.6";
                return false;
            }
        }
        if (s.what == "wait" || s.what == "song" || s.what == "layer" || s.what == "score" ||
            s.what == "continue") {
            try {
                s.number = std::stof(s.arg);
            } catch (...) {
                error = "PULSEHOP_TOUR: '" + item + "' wants a number";
                return false;
            }
        }
        steps_.push_back(s);
    }
    return true;
}

std::string Tour::Pending() const {
    if (next_ >= steps_.size()) return {};
    const Step& s = steps_[next_];
    return s.arg.empty() ? s.what : s.what + ":" + s.arg;
}

// Without a camera nothing is pressed and no release is scheduled.
void Tour::TapWorld(Vector3 world, bool ui) {
    Camera* cam = ui && UIManager::uiCamera ? UIManager::uiCamera.get() : Camera::main();
    if (!cam) return;
    const Vector3 s = cam->WorldToScreenPoint(world);
    Input::PointerDown({s.x, s.y});
    tapUp_ = true;
}

// Taps only the first active object with this name. If there is none, nothing is pressed, but the
// step still counts as done.
void Tour::TapObject(const std::string& name) {
    for (const auto& go : Engine::Instance().objects()) {
        if (!go || go->name() != name || !go->activeInHierarchy()) continue;
        TapWorld(go->transform()->position(), go->layer == LayerMask::NameToLayer("UI"));
        return;
    }
}

bool Tour::Reached(const Step& s) {
    PlayerBehavior* p = PlayerBehavior::instance;
    LevelDesign* level = LevelDesign::script;
    // Guards every use of p and level below, since either pointer can be null outside a level.
    const bool inPlay = p && p->gameObject()->activeInHierarchy() && level;
    if (s.what == "title") {
        TitleCam* t = TitleCam::instance;
        return t && t->isInputable && !t->isStart;
    }
    if (s.what == "layer") return UIManager::currentLayer == static_cast<int>(s.number);
    if (s.what == "scene") return SceneManager::GetActiveScene().name == s.arg;
    if (s.what == "score") return inPlay && LevelDesign::score >= static_cast<int>(s.number);
    if (s.what == "stomp") return inPlay && p->slowMotion && Time::timeScale < 0.15f;
    if (s.what == "combo") return inPlay && level->comboEffectPlaying;
    if (s.what == "landing") {
        const bool diving = inPlay && p->isStomped && !p->slowMotion && p->isInAir;
        // Must be read before wasDiving_ is updated, because the update clears the flag on the
        // ground. In the air after a stomp the flag becomes true; on the first call with isInAir
        // false, landed is true and the flag resets.
        const bool landed = wasDiving_ && inPlay && !p->isInAir;
        wasDiving_ = diving || (wasDiving_ && inPlay && p->isInAir);
        return landed;
    }
    if (s.what == "hotspot") {
        if (!inPlay || !AssetHolder::instance) return false;
        for (auto& r : AssetHolder::instance->plats) {
            Plat* plat = r;
            if (!plat || !plat->gameObject()->activeInHierarchy()) continue;
            const HotSpot* hs = plat->hotSpotScript;
            const float y = plat->transform()->position().y;
            if (hs && hs->available() && y > 2.5f && y < 6.5f) return true;
        }
        return false;
    }
    // With a duration of 1, a progress of 2.7 leaves 0.7 and counts as lit, while 2.3 leaves 0.3
    // and holds the step. With no flashing text the step passes at once.
    if (s.what == "lit") {
        // The blink's lit half: a blinking text is taken as the player reads it.
        for (TextFlash* flash : FindObjectsOfType<TextFlash>())
            if (std::fmod(flash->progress, flash->duration) < flash->duration * 0.5f) return false;
        return true;
    }
    if (s.what == "continue")
        return UIManager::currentState == UIType::Play &&
               UIManager::currentLayer == GameController::kContinuePage &&
               ContinuePanel::countDown > 0.0f && ContinuePanel::countDown <= s.number;
    return true;
}

void Tour::OnAfterLateUpdate() {
    // Releases come before the wait check; after it, a press would be held for the whole 12-frame
    // pause.
    if (tapUp_) {
        Input::PointerUp(Input::mousePosition());
        tapUp_ = false;
    }
    if (keyUp_) {
        Input::KeyUp(static_cast<KeyCode>(key_));
        keyUp_ = false;
    }
    if (waitFrames_ > 0) {
        --waitFrames_;
        return;
    }
    while (next_ < steps_.size()) {
        const Step& s = steps_[next_];
        if (s.what == "tap") {
            TapObject(s.arg);
            waitFrames_ = 12;
        } else if (s.what == "tapat") {
            Input::PointerDown({s.number * static_cast<float>(Screen::width),
                                s.number2 * static_cast<float>(Screen::height)});
            tapUp_ = true;
            waitFrames_ = 12;
        } else if (s.what == "song") {
            const size_t i = static_cast<size_t>(s.number);
            if (i < SongSwitcher::dot.size() && SongSwitcher::dot[i])
                TapWorld(SongSwitcher::dot[i]->transform()->position(), true);
            waitFrames_ = 12;
        } else if (s.what == "key") {
            key_ = static_cast<int>(TourKey(s.arg));
            Input::KeyDown(static_cast<KeyCode>(key_));
            keyUp_ = true;
            waitFrames_ = 12;
        } else if (s.what == "wait") {
            // A count of 0 lets the next step run in this same call. With 3, the next three calls
            // only count down and the fourth goes on.
            waitFrames_ = static_cast<int>(s.number);
        } else if (s.what == "idle") {
            if (bot_) bot_->suspended = true;
        } else if (s.what == "play") {
            if (bot_) bot_->suspended = false;
        } else if (!Reached(s)) {
            // next_ stays put, so the same condition is tested again on the next call.
            return;
        }
        // Advances before the pause begins, so the action is not repeated once the wait is over.
        ++next_;
        if (waitFrames_ > 0) return;
    }
    Application::Quit();
}

}  // namespace app
