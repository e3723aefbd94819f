/*
 * Builds a title scene in code for the title tests, with known names, colours and positions they
 * can compare against. SetUp gives clean preferences, game state and texts; a test then sets
 * trophies and scores and calls MakeTitle, which creates the pieces, wires their references and
 * steps one frame. The Make helpers store what they create in the fixture's pointers, which the
 * accessors and tests read afterwards. Several pieces are also reached through static members, so
 * both ends of a test reset the shared state.
 */
#pragma once
// A title scene in miniature: the music player with twelve song entries, the colour source,
// the title camera with its tint, the score texts, the song switcher with nine themes, the lock
// and two masks, the cover dots and the touch detector.
#include <array>
#include <string>
#include <vector>

#include "game/gameplay/LevelDesign.h"
#include "game/general/AssetHolder.h"
#include "game/general/ResetForTests.h"
#include "game/music/Music.h"
#include "game/progression/TrophyManager.h"
#include "game/title/SongSwitcher.h"
#include "game/title/TitleCam.h"
#include "game/title/TitleScore.h"
#include "game/ui/TouchController.h"
#include "game/visual/ColorChanger.h"
#include "game/visual/CoverView.h"
#include "game/visual/ThemeManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/text/Localisation.h"
#include "tests/support/EngineTest.h"

namespace title_test {

using namespace platform;
using namespace game;

// Localised texts that differ from their keys, so a test sees that the lookup happened.
inline constexpr const char* kTable =
    "key,en\n"
    "Tap To Start,Tap to start\n"
    "Trophy.LevelOne,Reach 50\n"
    "Trophy.WhoYouAre,Play 100 times\n"
    "Trophy.Apocalypse,5 hot spots\n"
    "Trophy.HonestyNTime,Reach 150\n"
    "Trophy.DoesntMatter,Exactly 100\n"
    "Trophy.StarDrive,No boost\n"
    "Trophy.LGND,Reach 200\n"
    "Trophy.LevelFour,Everything\n";

// The pointers stay null until MakeTitle or the matching Make helper has run, so the accessors
// must not be called before that.
class TitleScene : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        PlayerPrefs::OpenInMemory();
        Screen::width = 540;
        Screen::height = 960;
        game::ResetForTests();
        // An empty string means the table loaded. On failure the ASSERT leaves SetUp and the test
        // body is not run. The load follows the reset, so the table is in place when the scene is
        // built.
        ASSERT_EQ(Localisation::LoadTableFromText(kTable), "");
        Time::timeScale = 1.0f;
    }
    void TearDown() override {
        EngineTest::TearDown();
        game::ResetForTests();
        Localisation::Reset();
        PlayerPrefs::Close();
        // The time scale is static, so a test that slowed time would otherwise slow the next one
        // too.
        Time::timeScale = 1.0f;
    }

    // Marks trophies as held by their index, not by song number: with Hold({0}), song 2 is still
    // locked. It only adds, so trophies set earlier stay held, and each id must be a valid index.
    static void Hold(std::initializer_list<int> ids) {
        for (int id : ids) TrophyManager::trophies[static_cast<size_t>(id)] = 1;
    }

    Music* MakeMusic(int que) {
        GameObject* go = GameObject::Create("MusicPlayer");
        go->AddComponent<AudioSource>();
        music = go->AddComponent<Music>();
        // Only its song lists and selection matter here; the analysis stays off.
        music->SetEnabled(false);
        // Emptied first so that entry i really is song i; leftover entries would shift all three
        // lists.
        music->songNameList.clear();
        music->creatorNameList.clear();
        music->songCoverList.clear();
        // The three lists run in parallel: index 2 gives "Song2", "By2" and the third cover.
        for (int i = 0; i < 12; ++i) {
            music->songNameList.push_back("Song" + std::to_string(i));
            music->creatorNameList.push_back("By" + std::to_string(i));
            // The list gets the address of a sprite held by the fixture, so the covers must stay
            // in place while the music player uses them.
            music->songCoverList.push_back(&covers[static_cast<size_t>(i)]);
        }
        music->que = que;
        return music;
    }

    TextMesh* MakeText(const std::string& name, Vector3 pos, Transform* parent = nullptr) {
        GameObject* go = GameObject::Create(name);
        // The parent is set before the local position, so `pos` is relative to it. The prompt at y
        // 1.7 under a parent at y 1 stands at 2.7 in the world.
        if (parent) go->transform()->SetParent(parent, false);
        go->transform()->SetLocalPosition(pos);
        return go->AddComponent<TextMesh>();
    }

    void MakeScore() {
        // The scope covers both adding the component and filling its references, because
        // TitleScore's setup works on them: it detaches the prompt, collapses the crown and
        // remembers the line's scale.
        ConstructionScope scope;
        GameObject* go = GameObject::Create("TitleScore");
        go->transform()->SetPosition({0, 1, 0});
        score = go->AddComponent<TitleScore>();
        score->tapToStart = MakeText("TapToStart", {0, 1.7f, -9.5f}, go->transform());
        score->topScoreText = MakeText("TopScore", {0, 6.0f, -9.5f});
        score->lastScoreText = MakeText("LastScore", {0, 5.0f, -9.5f});
        GameObject* line = GameObject::Create("Line");
        // This is the full size that TitleScore keeps in lineScale; the line is expected to grow
        // back to 3 across.
        line->transform()->SetLocalScale({3.0f, 0.05f, 1.0f});
        score->line = line;
        GameObject* crown = GameObject::Create("Crown");
        score->crown = crown;
        score->explodePar = GameObject::Create("Explode")->AddComponent<ParticleSystem>();
    }

    // The switcher with nine themes, each with its own tint and background and a child that
    // the play scene takes.
    void MakeSwitcher() {
        GameObject* root = GameObject::Create("SongSwitcher");
        for (int i = 0; i < 9; ++i) {
            ConstructionScope scope;
            GameObject* t = GameObject::Create("Theme" + std::to_string(i + 1));
            t->transform()->SetParent(root->transform(), false);
            ThemeManager* theme = t->AddComponent<ThemeManager>();
            // Runs from 0.1 to 0.9, so a colour tells which theme it came from. Song 2 uses i = 1,
            // hence f = 0.2 and the background (0.2, 0.2, 0.4).
            const float f = 0.1f * static_cast<float>(i + 1);
            theme->alphaColor = {f, 0.5f, 1.0f - f, 0.3f};
            theme->backgroundColorFrom = {f, 0.2f, 0.4f, 1.0f};
            theme->isHasStartColor = false;
            GameObject* child = GameObject::Create("ThemeChild" + std::to_string(i + 1));
            child->transform()->SetParent(t->transform(), false);
            theme->childToGameController = child;
        }
        // Added once the nine theme children exist. Nothing here fills the switcher's `themes`,
        // the list that ActiveThemes counts.
        switcher = root->AddComponent<SongSwitcher>();
        GameObject* lock = GameObject::Create("Lock");
        lock->transform()->SetParent(root->transform(), false);
        switcher->lockSprite = lock->AddComponent<SpriteRenderer>();
        // Unlike the lock, the masks have no parent, so moving the switcher's root does not move
        // them.
        for (int i = 0; i < 2; ++i)
            switcher->masks.emplace_back(
                GameObject::Create("Mask")->AddComponent<SpriteRenderer>());
        switcher->unlockPar = GameObject::Create("UnlockPar")->AddComponent<ParticleSystem>();
        switcher->songTextPar = GameObject::Create("SongTextPar")->AddComponent<ParticleSystem>();
    }

    void MakeDots() {
        // Ten slots with the first left null, so a dot's index equals its song number from 1 to 9.
        // The list is static, and assign drops whatever an earlier test left in it.
        SongSwitcher::dot.assign(10, nullptr);
        for (int i = 1; i <= 9; ++i)
            SongSwitcher::dot[static_cast<size_t>(i)] =
                GameObject::Create("Dot" + std::to_string(i))->AddComponent<SpriteRenderer>();
    }

    // Everything the title holds, at song `que`; the switcher's first frame is stepped.
    void MakeTitle(int que) {
        // Trophies, saved scores and flags that the first frame should see must be set before this
        // call, as it ends with a step.
        MakeMusic(que);
        GameObject* cc = GameObject::Create("ColorChanger");
        colors = cc->AddComponent<ColorChanger>();
        // Disabled, so colorA keeps the value below and a test can compute exact blended colours
        // from it.
        colors->SetEnabled(false);  // a still colour cycle
        colors->colorA = {0.2f, 0.4f, 0.6f, 1.0f};
        // The title controller's fields only: kept asleep, its arrival sequence stays out of
        // the pieces under test.
        GameObject* camObject = GameObject::Create("TitleCam");
        camObject->SetActive(false);
        cam = camObject->AddComponent<TitleCam>();
        // Assigned by hand because the component sits on an inactive object.
        TitleCam::instance = cam;
        cam->alphaFilter = GameObject::Create("AlphaFilter")->AddComponent<SpriteRenderer>();
        touch = GameObject::Create("Touch")->AddComponent<TouchController>();
        TouchController::script = touch;
        {
            // As in MakeScore, the references are filled in before the scope closes.
            ConstructionScope scope;
            GameObject* cv = GameObject::Create("CoverView");
            cover = cv->AddComponent<CoverView>();
            cover->cover = GameObject::Create("Cover")->AddComponent<SpriteRenderer>();
            cover->songNameText = MakeText("SongName", {});
            cover->creatorNameText = MakeText("Creator", {});
        }
        MakeScore();
        MakeSwitcher();
        MakeDots();
        Step();
    }

    TextMesh* prompt() const { return score->tapToStart.get(); }
    Transform* lock() const { return switcher->lockSprite->transform(); }
    // Reads the first mask only.
    Color mask() const { return switcher->masks[0]->color; }
    int ActiveThemes() const {
        int n = 0;
        // Looks at each theme's own active flag and ignores whether its parent is active.
        for (auto& t : switcher->themes) n += t->gameObject()->activeSelf() ? 1 : 0;
        return n;
    }

    // Default sprites, told apart by their addresses alone.
    std::array<Sprite, 12> covers;
    Music* music = nullptr;
    ColorChanger* colors = nullptr;
    TitleCam* cam = nullptr;
    TouchController* touch = nullptr;
    CoverView* cover = nullptr;
    TitleScore* score = nullptr;
    SongSwitcher* switcher = nullptr;
};

// Compares each axis with an absolute tolerance. A miss is reported without ending the test, so
// one call can report all three axes.
inline void ExpectVec(Vector3 a, Vector3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace title_test
