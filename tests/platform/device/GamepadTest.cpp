// A gamepad as SDL reports it (a virtual one attached through SDL's joystick API), through the
// device layer into the game: A alone plays a run, Start pauses and resumes, the d-pad's focus
// reaches every button of the title, and a pad pulled out mid-stomp lets go.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "content/Content.h"
#include "game/gameplay/GameController.h"
#include "game/gameplay/LevelDesign.h"
#include "game/gameplay/Plat.h"
#include "game/gameplay/PlayerBehavior.h"
#include "game/gameplay/PlayerController.h"
#include "game/general/AssetHolder.h"
#include "game/general/RunHistory.h"
#include "game/ui/ButtonFocus.h"
#include "game/ui/GamePlayPauseFilter.h"
#include "game/ui/UIButton.h"
#include "game/ui/UIManager.h"
#include "platform/core/SceneManager.h"
#include "platform/device/SdlDevice.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/store/PlayerPrefs.h"
#include "tests/support/EngineTest.h"
#include "tests/support/GameState.h"

using namespace platform;
using namespace game;

namespace {

// The mapping is checked on its own, with no device opened. X stands for the buttons without a key
// and must come back as KeyCode::None. A failure prints the SDL button number.
TEST(GamepadMapping, ButtonsArriveAsTheKeyboardsKeys) {
    const std::pair<int, KeyCode> cases[] = {
        {SDL_CONTROLLER_BUTTON_A, KeyCode::Return},
        {SDL_CONTROLLER_BUTTON_B, KeyCode::Escape},
        {SDL_CONTROLLER_BUTTON_START, KeyCode::Pause},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, KeyCode::Up},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, KeyCode::Down},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, KeyCode::Left},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, KeyCode::Right},
        {SDL_CONTROLLER_BUTTON_X, KeyCode::None},
    };
    for (auto [button, key] : cases) EXPECT_EQ(SdlDevice::GamepadButtonKey(button), key) << button;
}

// Holds one device and one virtual pad. A press goes from the SDL joystick state through
// PumpEvents into the engine's step, so the tests drive the game without calling its input code
// directly.
class Gamepad : public testing_support::EngineTest {
  protected:
    // The device is initialised before Plug, which runs a frame through it and asks it for its pad
    // count. A fatal failure here or inside Plug keeps the test body from running, but TearDown
    // still runs.
    void SetUp() override {
        EngineTest::SetUp();
        testing_support::ResetGameState();
        ASSERT_TRUE(device_.Init(false));
        Plug();
        content::RegisterAll();
    }
    // Unplug goes first because it pumps the device and steps the engine, so both must still be
    // running.
    void TearDown() override {
        Unplug();
        device_.Shutdown();
        EngineTest::TearDown();
        game::ResetForTests();
        PlayerPrefs::Close();
    }
    // The pad declares the full set of controller axes and buttons, which lets Button pass
    // SDL_GameControllerButton values straight on as joystick button numbers.
    void Plug() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        joystick_ = SDL_JoystickOpen(index);
        ASSERT_NE(joystick_, nullptr) << SDL_GetError();
        // The device learns of the new pad from its events, so a frame has to pass before the
        // count is checked.
        Frame();
        ASSERT_EQ(device_.gamepadCount(), 1) << "the pad is seen as a game controller";
    }
    void Unplug() {
        // Nothing to do when no pad is open, for instance when SetUp failed before Plug got that
        // far.
        if (!joystick_) return;
        // The index is looked up while the joystick is still open, because DeviceIndex reads the
        // instance id from that handle.
        const int index = DeviceIndex();
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        if (index >= 0) SDL_JoystickDetachVirtual(index);
        Frame();
    }
    // Device indexes can shift as joysticks come and go, while the instance id stays with the pad.
    // The index is therefore searched for afresh; -1 means the pad is no longer listed.
    int DeviceIndex() {
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
        return -1;
    }
    // One frame as the app runs it: the device's events, then the engine's step.
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            device_.PumpEvents();
            Step();
        }
    }
    // Sets the state and runs one frame, so the game has already stepped with the change when this
    // returns.
    void Button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0);
        Frame();
    }
    // Takes two frames, one with the button down and one with it up, so that the press is seen
    // before the release.
    void Click(SDL_GameControllerButton b) {
        Button(b, true);
        Button(b, false);
    }
    // Runs at most limit frames. The condition is tested before each one and once more after the
    // last, so a change in the final frame still counts.
    template <class F>
    bool FrameUntil(F done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    // Returns once the avatar rests on a platform, the state from which the tests make their first
    // jump.
    void StartRun() {
        PlayerPrefs::SetInt("Score", 80);  // a returning player: no tutorial page
        LevelDesign::DifficultyTimeScale = 1.0f;
        ASSERT_TRUE(SceneManager::LoadSceneNow(1));
        ASSERT_TRUE(FrameUntil([&] { return Resting(); }, 200));
    }
    static PlayerBehavior* Player() { return PlayerBehavior::instance; }
    // The player and the current platform are checked for null first, since both may be unset
    // while the scene starts up.
    static bool Resting() {
        return Player() && LevelDesign::ThisPlat && !Player()->isInAir && !Player()->isStomped;
    }

    SdlDevice device_;
    SDL_Joystick* joystick_ = nullptr;
};

// The platform the avatar would come down on, nearest below it.
Plat* Below() {
    const float y = PlayerBehavior::instance->transform()->position().y;
    Plat* best = nullptr;
    for (auto& r : AssetHolder::instance->plats) {
        Plat* p = r;
        if (!p || !p->gameObject()->activeInHierarchy()) continue;
        const float gap = y - p->transform()->position().y;
        // The 0.3 gap leaves out platforms level with the avatar or above it. With the avatar at y
        // 5 and platforms at 4.8, 3 and 1, the gaps are 0.2, 2 and 4, and the one at 3 is chosen.
        if (gap > 0.3f && (!best || gap < y - best->transform()->position().y)) best = p;
    }
    return best;
}

TEST_F(Gamepad, ARunPlayedWithAAloneScoresAndEnds) {
    StartRun();
    // Jump with A; at the top of the jump stomp with A and hold it; let go over a platform.
    bool holding = false;
    // The limit counts passes, not frames: a pass that clicks runs two frames. Every branch runs
    // at least one, so the game moves on in each pass.
    for (int frame = 0; frame < 4000 && LevelDesign::score < 2; ++frame) {
        PlayerBehavior* p = Player();
        ASSERT_TRUE(p && PlayerController::Playable)
            << "the run ended at score " << LevelDesign::score;
        if (Resting()) {
            Click(SDL_CONTROLLER_BUTTON_A);
        } else if (!holding && p->isInAir && !p->isStomped &&
                   p->rigidbodyComponent->velocity.y <= 0.0f) {
            Button(SDL_CONTROLLER_BUTTON_A, true);
            holding = true;
        } else if (holding) {
            Plat* below = Below();
            // Half the platform's width less a margin of 0.2, so a platform 2 wide accepts the
            // avatar within 0.8 of its centre.
            const float half = below ? below->transform()->lossyScale().x * 0.5f - 0.2f : 0.0f;
            // A also goes up when the stomp is already over, otherwise holding would stay true and
            // block the next stomp.
            if (!p->isStomped || (below && std::fabs(below->transform()->position().x -
                                                     p->transform()->position().x) < half)) {
                Button(SDL_CONTROLLER_BUTTON_A, false);
                holding = false;
            } else {
                Frame();
            }
        } else {
            Frame();
        }
    }
    EXPECT_GE(LevelDesign::score, 2);
    // Hands off: the avatar falls, the run ends and the title comes back with it counted.
    if (holding) Button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_TRUE(FrameUntil([] { return SceneManager::GetActiveScene().name == "Title"; }, 3000));
    ASSERT_EQ(RunHistory::runs.size(), 1u);
    EXPECT_GE(RunHistory::runs.back().score, 2);
}

TEST_F(Gamepad, StartPausesAndResumesAndBLeavesFromThePause) {
    StartRun();
    Click(SDL_CONTROLLER_BUTTON_START);
    Frame(40);
    EXPECT_FALSE(PlayerController::Playable);
    EXPECT_EQ(UIManager::currentLayer, GamePlayPauseFilter::kPausePage);
    Click(SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(FrameUntil([] { return PlayerController::Playable; }, 200)) << "Start resumes";
    Click(SDL_CONTROLLER_BUTTON_START);
    Frame(40);
    Click(SDL_CONTROLLER_BUTTON_B);
    EXPECT_TRUE(FrameUntil([] { return SceneManager::GetActiveScene().name == "Title"; }, 40))
        << "B is back";
}

TEST_F(Gamepad, APadPulledOutMidStompLetsGoAndTheRunGoesOn) {
    StartRun();
    Click(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FrameUntil([&] { return Player()->rigidbodyComponent->velocity.y <= 0.0f; }, 200));
    Button(SDL_CONTROLLER_BUTTON_A, true);
    ASSERT_TRUE(Player()->isStomped);
    // No button-up is sent before the pad goes, so releasing Return, the key A maps to, is left to
    // the device layer.
    Unplug();
    Frame(2);
    EXPECT_FALSE(Input::GetKey(KeyCode::Return)) << "the pad's held button was let go";
    EXPECT_TRUE(PlayerController::Playable) << "the run goes on";
    Plug();
    EXPECT_TRUE(PlayerController::Playable);
}

TEST_F(Gamepad, TheDpadsFocusReachesEveryTitleButtonAndAPressesIt) {
    // A returning player who has seen the badge page: the title comes up on its first page.
    PlayerPrefs::SetInt("Score", 80);
    PlayerPrefs::SetInt("BadgeShowed", 1);
    ASSERT_TRUE(SceneManager::LoadSceneNow("Title"));
    Frame(120);
    ASSERT_EQ(UIManager::currentState, UIType::Title);
    ASSERT_EQ(UIManager::currentLayer, 0);
    // The list is taken before any focus exists and is compared at the end with the buttons the
    // search reached.
    const std::vector<UIButton*> all = ButtonFocus::Candidates();
    ASSERT_GE(all.size(), 6u);
    EXPECT_FALSE(ButtonFocus::HasFocus()) << "no focus until an arrow is pressed";
    // From the first focus, every button is some run of d-pad presses away: each button
    // reached is tried in all four directions.
    const SDL_GameControllerButton moves[] = {
        SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
        SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_UP};
    Click(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    ASSERT_TRUE(ButtonFocus::HasFocus());
    EXPECT_TRUE(ButtonFocus::instance->outline[0]->gameObject()->activeInHierarchy())
        << "the focus is drawn";
    std::set<UIButton*> seen{ButtonFocus::instance->focused.get()};
    std::vector<UIButton*> todo(seen.begin(), seen.end());
    // A button enters the list only the first time it is seen, so the search ends once no move
    // finds a new one.
    while (!todo.empty()) {
        UIButton* from = todo.back();
        todo.pop_back();
        for (auto move : moves) {
            // The previous click may have moved the focus, so it is put back to make each
            // direction start from the same button.
            ButtonFocus::instance->focused = from;
            Click(move);
            ASSERT_TRUE(ButtonFocus::HasFocus());
            if (seen.insert(ButtonFocus::instance->focused.get()).second)
                todo.push_back(ButtonFocus::instance->focused.get());
        }
    }
    for (UIButton* b : all)
        EXPECT_TRUE(seen.count(b)) << b->gameObject()->name() << " was never focused";
    // A presses the focused button: focus the options gear and open its page.
    UIButton* options = nullptr;
    for (UIButton* b : all)
        if (b->gameObject()->name() == "Options") options = b;
    ASSERT_NE(options, nullptr);
    // Without a focus, the next arrow picks the first button instead of moving on from the last
    // one searched.
    ButtonFocus::Clear();
    Click(SDL_CONTROLLER_BUTTON_DPAD_UP);  // the first focus is the top-left button: the gear
    ASSERT_EQ(ButtonFocus::instance->focused.get(), options);
    Click(SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(FrameUntil([] { return UIManager::currentLayer == 1; }, 60))
        << "the options page opens";
    EXPECT_FALSE(ButtonFocus::HasFocus()) << "a new page starts without a focus";
    Click(SDL_CONTROLLER_BUTTON_B);
    EXPECT_TRUE(FrameUntil([] { return UIManager::currentLayer == 0; }, 60)) << "B goes back";
}

}  // namespace
