// The pages shown over a run, as the UI template builds them: readable on any playfield, laid
// out without overlaps, and the pause page's way back into the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/Content.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/gameplay/LevelDesign.h"
#include "game/gameplay/PlayerController.h"
#include "game/general/AdsManager.h"
#include "game/general/AssetHolder.h"
#include "game/progression/ServiceHelper.h"
#include "game/progression/TrophyManager.h"
#include "game/title/TitleCam.h"
#include "game/title/TitleScore.h"
#include "game/ui/GamePlayResumeButton.h"
#include "game/ui/UIManager.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/store/PlayerPrefs.h"
#include "tests/support/EngineTest.h"
#include "tests/support/GameState.h"

using namespace platform;
using namespace game;

namespace {

struct Span {
    float lo, hi;
};

class UiPages : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::width = 540;
        Screen::height = 960;
        testing_support::ResetGameState();
        PlayerPrefs::SetInt("BadgeShowed", 1);
        content::RegisterAll();
        ASSERT_TRUE(SceneManager::LoadSceneNow("Title"));
        ASSERT_TRUE(
            StepUntil([] { return TitleCam::instance && TitleCam::instance->isInputable; }, 400));
    }
    void TearDown() override {
        EngineTest::TearDown();
        game::ResetForTests();
        PlayerPrefs::Close();
    }
    // The active UI object of that name (on the current page).
    static GameObject* Shown(const std::string& name) {
        const int ui = LayerMask::NameToLayer("UI");
        for (const auto& go : Engine::Instance().objects())
            if (go && go->name() == name && go->layer == ui && go->activeInHierarchy())
                return go.get();
        return nullptr;
    }
    // Vertical extent of a text or sprite, as a share of the UI camera's view.
    static Span Extent(GameObject* go) {
        Camera* cam = UIManager::uiCamera;
        Transform* t = go->transform();
        Vector3 lo, hi;
        if (auto* text = go->GetComponent<TextMesh>()) {
            const auto [mn, mx] = text->localBounds();
            lo = t->TransformPoint({mn.x, mn.y, 0});
            hi = t->TransformPoint({mx.x, mx.y, 0});
        } else {
            auto* sr = go->GetComponent<SpriteRenderer>();
            const Vector2 size = sr && sr->sprite ? sr->sprite->size() : Vector2{0, 0};
            lo = t->TransformPoint({0, -size.y * 0.5f, 0});
            hi = t->TransformPoint({0, size.y * 0.5f, 0});
        }
        return {cam->WorldToViewportPoint(lo).y, cam->WorldToViewportPoint(hi).y};
    }
};

TEST_F(UiPages, PagesOverARunSitOnADarkBackdropThatCoversTheView) {
    for (int page : {1, 2, 4}) {
        UIManager::SwitchUI(UIType::Play, page);
        Step(2);
        GameObject* backdrop = Shown("Backdrop");
        ASSERT_TRUE(backdrop) << "page " << page;
        auto* sr = backdrop->GetComponent<SpriteRenderer>();
        ASSERT_TRUE(sr && sr->sprite);
        EXPECT_GE(sr->color.a, 0.8f) << "page " << page;
        EXPECT_LE(std::max({sr->color.r, sr->color.g, sr->color.b}), 0.05f);
        // White over this backdrop over a white playfield keeps well over 3:1.
        const float over = 1.0f - sr->color.a;  // what a white playfield still adds
        EXPECT_GE(1.05f / (over * over * 0.8f + 0.05f), 3.0f);
        // Wide and tall enough for the widest box the cameras draw (3:4) and more.
        const Vector3 s = backdrop->transform()->lossyScale();
        const Vector2 size = sr->sprite->size();
        const float half = UIManager::uiCamera->orthographicSize;
        EXPECT_GE(size.x * s.x, 2.0f * half * 16.0f / 9.0f) << "page " << page;
        EXPECT_GE(size.y * s.y, 2.0f * half) << "page " << page;
    }
}

TEST_F(UiPages, TheContinuePageKeepsItsItemsApartAndBelowTheRunsScore) {
    UIManager::SwitchUI(UIType::Play, 2);
    Step(30);  // the panel has slid in
    std::vector<std::pair<std::string, Span>> items;
    for (const char* name : {"Title", "CountDown", "Continue", "Skip"}) {
        GameObject* go = Shown(name);
        ASSERT_TRUE(go) << name;
        items.emplace_back(name, Extent(go));
    }
    for (size_t i = 0; i + 1 < items.size(); ++i)
        EXPECT_GT(items[i].second.lo, items[i + 1].second.hi)
            << items[i].first << " over " << items[i + 1].first << ", top to bottom, apart";
    // The run's score rests at y 7 of the 8-unit view: 0.875 of its height, about 0.02 tall.
    EXPECT_LT(items[0].second.hi, 0.85f) << "the heading stays under the score";
}

TEST_F(UiPages, ThePausePageHasAnUnstretchedHeadingAResumeButtonAndTheWayBack) {
    UIManager::SwitchUI(UIType::Play, 1);
    PlayerController::Playable = false;
    Step(20);
    for (const char* name : {"Paused", "Resume", "ResumeLabel", "Back", "BackLabel", "PauseFilter"})
        EXPECT_TRUE(Shown(name)) << name;
    const Vector3 s = Shown("Paused")->transform()->lossyScale();
    EXPECT_NEAR(s.x, s.y, 1e-4f) << "the heading keeps its proportions";
    const Span heading = Extent(Shown("Paused")), resume = Extent(Shown("Resume")),
               back = Extent(Shown("Back"));
    EXPECT_GT(heading.lo, resume.hi);
    EXPECT_GT(resume.lo, back.hi);

    GameObject* resumeGo = Shown("Resume");
    ASSERT_TRUE(resumeGo->GetComponent<GamePlayResumeButton>());
    const Vector3 at = UIManager::uiCamera->WorldToScreenPoint(resumeGo->transform()->position());
    Input::PointerDown({at.x, at.y});
    Step();
    Input::PointerUp({at.x, at.y});
    Step();
    EXPECT_TRUE(PlayerController::Playable) << "the resume button resumes";
}

}  // namespace
