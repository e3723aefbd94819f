#pragma once
// PULSEHOP_TOUR: a scripted visit for the screen tour (scripts/screen-tour). It walks the game
// to one screen or moment through the normal input path (taps on named buttons, keys) and
// waits for moments of play (a stomp, a combo, the continue offer), then ends the run so the
// last frame drawn is that state. The built-in player (--autoplay) plays between the steps.
//
// Steps, separated by commas:
//   title            the title has finished its entrance and takes taps
//   tap:NAME         tap the active object called NAME (a button), then let 12 frames pass
//   tapat:FX/FY      tap at that share of the window's width and height (screen points: from the
//   bottom left) song:N           tap the title's dot of song N key:NAME         press and release
//   a key: escape, space, return, up, down, left, right wait:N           let N frames pass layer:N
//   the current UI page is N scene:NAME       the active scene is NAME score:N          the run's
//   score is N or more idle             the built-in player stops playing (so the run is lost) play
//   the built-in player plays again stomp            time has slowed in a held stomp landing a dive
//   has just landed on a platform hotspot          a hot spot is waiting on screen combo a combo is
//   racing continue:S       the continue offer counts down with S seconds or less left lit every
//   blinking text shows its lit half
// A step that is never reached leaves the run to its frame limit and prints which step it was.
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace game {
class Autoplay;
}

namespace app {

class Tour : public platform::EngineSystem {
  public:
    // False with a message when the script has a step it does not know.
    bool Parse(const std::string& script, std::string& error);
    void SetBot(game::Autoplay* bot) { bot_ = bot; }
    void OnAfterLateUpdate() override;
    // The step the run ended on, when the script was not finished.
    std::string Pending() const;

  private:
    struct Step {
        std::string what;
        std::string arg;
        float number = 0.0f;
        float number2 = 0.0f;
    };
    bool Reached(const Step& s);
    void TapObject(const std::string& name);
    void TapWorld(platform::Vector3 world, bool ui);

    std::vector<Step> steps_;
    size_t next_ = 0;
    int waitFrames_ = 0;
    bool tapUp_ = false;
    bool keyUp_ = false;
    int key_ = 0;
    bool wasDiving_ = false;
    game::Autoplay* bot_ = nullptr;
};

}  // namespace app
