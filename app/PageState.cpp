// What the browser page can read of the running game: the scene on screen, the score of the
// run, the best score as stored and as the title shows it, the screen the UI is on. The page's
// own check reads it to tell that a tap reached the game; nothing in the game depends on it.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <string>

#include <nlohmann/json.hpp>

#include "game/gameplay/LevelDesign.h"
#include "game/gameplay/PlayerController.h"
#include "game/title/TitleScore.h"
#include "game/ui/UIManager.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/render/TextMesh.h"
#include "platform/store/PlayerPrefs.h"

extern "C" EMSCRIPTEN_KEEPALIVE const char* pulsehop_page_state() {
    static std::string text;
    nlohmann::json j;
    j["scene"] = platform::SceneManager::GetActiveScene().name;
    j["frame"] = platform::Engine::Instance().frame();
    j["score"] = game::LevelDesign::score;
    j["best"] = platform::PlayerPrefs::GetInt("Score", 0);
    j["playable"] = game::PlayerController::Playable;
    j["ui"] = static_cast<int>(game::UIManager::currentState);
    j["uiLayer"] = game::UIManager::currentLayer;
    const auto& title = game::TitleScore::instance;
    j["titleBest"] = title && title->topScoreText ? title->topScoreText->text : std::string();
    text = j.dump();
    return text.c_str();
}
#endif
