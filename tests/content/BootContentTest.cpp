// The game's boot chain and credits scene as built by the content: Loading -> Logo -> Title with
// the shared objects made once and the music held back until the title; the credits' two pages
// of data-driven lines, their taps, the back button on the UI's Credits screen, and the credits
// file's reading.
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "game/boot/CreditsBackButton.h"
#include "game/boot/CreditsButton.h"
#include "game/boot/CreditsText.h"
#include "game/boot/Loading.h"
#include "game/boot/Logo.h"
#include "game/general/SceneTable.h"
#include "game/music/Sfx.h"
#include "game/music/SongTable.h"
#include "platform/core/Assets.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "tests/content/BootContentFixture.h"

namespace boot_content_test {
namespace {

// Steps through the boot and credits scenes and inspects the objects they build. RunChain goes
// from Loading to Title and gathers what it saw in a Run, which the tests then judge. The credits
// tests open their scene, wait until the page can be browsed and the camera has settled, and find
// lines by position or text; their input is pointer events in screen pixels. The file tests need
// no scene: they hand JSON text to ParseCredits and check the items and the logged warnings.
class BootChain : public BootContentFixture {
  protected:
    // What one walk through the boot showed. A scene is added only when it differs from the last
    // one, while the loading text is added on each frame that has one. The music and logo flags
    // stay set once a single frame has set them; sharedPlayersKept is decided at the end.
    struct Run {
        std::vector<std::string> scenes;
        std::vector<std::string> loadingTexts;
        bool musicBeforeTitle = false;
        bool logoSound = false;
        bool sharedPlayersKept = true;
    };
    Run RunChain() {
        Run run;
        EXPECT_TRUE(SceneManager::LoadSceneNow("Loading"));
        // The loading screen comes first; the holder and its shared objects come up behind it,
        // once the art is in, and before the logo.
        EXPECT_FALSE(AssetHolder::isInitialized)
            << "nothing but the loading screen on its first frame";
        // Filled in when the logo scene becomes active. If that never happens they stay null, and
        // the comparison at the end fails as soon as a player exists.
        Music* music = nullptr;
        Sfx* sfx = nullptr;
        run.scenes.push_back(ActiveScene());
        // The cap of 600 steps ends the walk when the title is never reached; the last entry in
        // scenes then shows where it stopped.
        for (int frame = 0; frame < 600 && ActiveScene() != "Title"; ++frame) {
            // Read before the step, so the text of the very first frame is recorded too.
            if (auto* loading = FindObjectOfType<Loading>(); loading && loading->text)
                run.loadingTexts.push_back(loading->text->text);
            Step();
            if (ActiveScene() != run.scenes.back()) {
                run.scenes.push_back(ActiveScene());
                if (ActiveScene() == "Logo") {
                    EXPECT_TRUE(AssetHolder::isInitialized);
                    music = Music::player;
                    sfx = Sfx::player;
                    EXPECT_TRUE(music && sfx && UIManager::instance)
                        << "players and UI exist before the logo";
                    if (music) {
                        EXPECT_FALSE(music->gameObject()->activeSelf()) << "parked until the title";
                    }
                }
            }
            // The title is left out because it may start the music in the same step that makes it
            // active.
            if (ActiveScene() != "Title" && MusicPlaying()) run.musicBeforeTitle = true;
            if (auto* logo = FindObjectOfType<Logo>();
                logo && logo->developer && logo->developer->isPlaying())
                run.logoSound = true;
        }
        // Compares addresses, not contents: a player made anew by a scene change would fail here
        // even if it looked the same.
        run.sharedPlayersKept = Music::player.get() == music && Sfx::player.get() == sfx;
        return run;
    }
};

// The content registers every scene of the scene table at its row's index, song q's play scene
// at index q, and no registration is refused (registering the boot scenes again, as this
// fixture does, is the same registration).
TEST_F(BootChain, EverySceneOfTheSceneTableIsRegisteredAtItsIndex) {
    EXPECT_EQ(CountLogs(LogLevel::Error), 0);
    // With equal counts and each row found at its own index, there is no room for a scene that is
    // not in the table.
    EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), static_cast<int>(game::kScenes.size()));
    for (const game::SceneRow& scene : game::kScenes) {
        EXPECT_EQ(SceneManager::BuildIndexOf(std::string(scene.name)), scene.buildIndex)
            << scene.name;
        if (scene.kind == game::SceneKind::Play)
            EXPECT_EQ(scene.buildIndex, scene.song) << scene.name;
    }
    // The songs fill the indices from 1 to kSongCount; both ends and the first index after them
    // are checked by name.
    EXPECT_EQ(SceneManager::NameOf(1), "Song1");
    EXPECT_EQ(SceneManager::NameOf(game::kSongCount), "Song" + std::to_string(game::kSongCount));
    EXPECT_EQ(SceneManager::NameOf(game::kSongCount + 1), "Logo")
        << "the boot goes on after the songs";
}

TEST_F(BootChain, LoadingThenLogoThenTitleWithTheMusicOnlyFromTheTitle) {
    const Run run = RunChain();
    // The whole list is compared, so a skipped scene, a repeated one or a detour fails.
    EXPECT_EQ(run.scenes, (std::vector<std::string>{"Loading", "Logo", "Title"}));
    EXPECT_EQ(SceneManager::BuildIndexOf("Loading"), 0) << "the app starts in the loading scene";
    EXPECT_TRUE(run.sharedPlayersKept) << "the players made in Loading survive both changes";
    EXPECT_TRUE(run.logoSound) << "the logo plays its sound";
    EXPECT_FALSE(run.musicBeforeTitle) << "no music before the title";
    ASSERT_FALSE(run.loadingTexts.empty());
    for (const std::string& t : run.loadingTexts)
        EXPECT_TRUE(t == Loading::kReadyText || t.rfind("Loading... ", 0) == 0) << t;
    // The percentage counts the loading's real steps (each atlas, the glyphs, the shared
    // objects): it climbs through several values and never falls.
    std::vector<int> percents;
    // The ready text is passed over. For the others stoi reads the number after the prefix and
    // stops at the first character that is not a digit, so whatever follows the number does not
    // matter.
    for (const std::string& t : run.loadingTexts)
        if (t != Loading::kReadyText)
            percents.push_back(std::stoi(t.substr(std::string("Loading... ").size())));
    EXPECT_GE(std::set<int>(percents.begin(), percents.end()).size(), 5u);
    // Equal neighbours are allowed, as the text is sampled on each frame and may stand still for
    // several of them.
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_TRUE(StepUntil([] { return MusicPlaying(); }, 200)) << "the title starts the music";
}

TEST_F(BootChain, MutedSoundEffectsSilenceTheLogo) {
    // Written after SetUp has opened the in-memory store and before the chain makes the players,
    // so the setting is there from the start.
    PlayerPrefs::SetInt(Sfx::PP_MuteKey, 1);
    const Run run = RunChain();
    // Shows that the boot ran to its end, so the silence is not that of a chain that got stuck.
    EXPECT_EQ(run.scenes.back(), "Title");
    EXPECT_FALSE(run.logoSound);
}

TEST_F(BootChain, TheLogoSitsInTheMiddleAndZoomsIn) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("Logo"));
    auto* logo = FindObjectOfType<Logo>();
    ASSERT_TRUE(logo && logo->lomo && logo->developer && logo->fadeIn && logo->fadeOut);
    EXPECT_TRUE(logo->developer->clip()) << "the logo sound is the generated one";
    EXPECT_GT(logo->startOrthographic, logo->endOrthographic) << "a zoom in";
    Step(50);
    Camera* cam = logo->cam;
    ASSERT_TRUE(cam);
    EXPECT_NEAR(cam->orthographicSize, logo->endOrthographic, 1e-3f);
    // The picture fits the view at the end of the zoom with room to spare.
    const Vector3 at = cam->WorldToViewportPoint(logo->lomo->transform()->position());
    EXPECT_NEAR(at.x, 0.5f, 0.02f);
    EXPECT_NEAR(at.y, 0.5f, 0.05f);
    const Vector2 size = logo->lomo->sprite->size();
    const float width = size.x * logo->lomo->transform()->lossyScale().x;
    // The orthographic size is half the height of the view, hence the doubling; the aspect turns
    // height into width. With a size of 5 on a 540 x 960 screen the view is 5.625 wide, and the
    // picture would have to be between about 2.81 and 4.78.
    const float viewWidth = 2.0f * cam->orthographicSize * cam->aspect();
    EXPECT_GT(width, viewWidth * 0.5f);
    EXPECT_LT(width, viewWidth * 0.85f);
}

// ---------------------------------------------------------------------------------------------

class CreditsScene : public BootContentFixture {
  protected:
    // Brings the scene to rest before a test touches it. The lines are added to the list, not
    // replaced, so a test that opens the scene twice has to clear the list in between.
    void Open() {
        ASSERT_TRUE(SceneManager::LoadSceneNow("Credits"));
        page = CreditsPageController::instance;
        ASSERT_TRUE(page);
        ASSERT_TRUE(StepUntil([&] { return page->browsing(); }, 200));
        Settle();
        for (CreditsText* line : FindObjectsOfType<CreditsText>()) lines.emplace_back(line);
    }
    // Gives the camera 60 steps to come to rest after its arrival or a swipe.
    void Settle() { Step(60); }
    float CamX() const { return page->transform()->position().x; }
    // A swipe at half the height of the 960 screen, with a step after each event. Going from a
    // larger x to a smaller one turns to the second page.
    void Drag(float fromX, float toX) {
        Input::PointerDown({fromX, 480});
        Step();
        Input::PointerMove({toX, 480});
        Step();
        Input::PointerUp({toX, 480});
        Step();
    }
    // Turns a world position into pixels through the camera that draws it. Press and release fall
    // on the same point with no move between, which makes this a tap and not a swipe.
    void TapOn(Vector3 world, Camera* cam) {
        const Vector3 p = cam->WorldToScreenPoint(world);
        Input::PointerDown({p.x, p.y});
        Step();
        Input::PointerUp({p.x, p.y});
        Step();
    }
    // Wants the exact text and returns the first match, or null when no line has it.
    CreditsText* LineWith(const std::string& text) {
        for (auto& l : lines)
            if (l && l->text && l->text->text == text) return l;
        return nullptr;
    }
    // Lines belong to a page by their x alone, within 2.25 of its centre. With the centres 6
    // apart, page 0 takes -2.25 to 2.25 and page 1 takes 3.75 to 8.25; a line in the gap belongs
    // to neither.
    std::vector<CreditsText*> OnPage(int n) {
        std::vector<CreditsText*> out;
        for (auto& l : lines) {
            const float x = l->transform()->position().x;
            if (std::abs(x - CreditsPageController::kPageWidth * static_cast<float>(n)) < 2.25f)
                out.push_back(l);
        }
        return out;
    }

    Ref<CreditsPageController> page;
    std::vector<Ref<CreditsText>> lines;
};

TEST_F(CreditsScene, TwoPagesOfLinesTheSecondWithEverySongAndItsMaker) {
    Open();
    const auto first = OnPage(0), second = OnPage(1);
    EXPECT_GE(first.size(), 5u);
    // The two ranges do not overlap, so the sum reaches the total only if no line lies outside
    // both.
    EXPECT_EQ(first.size() + second.size(), lines.size())
        << "every line sits on one of the two pages";
    std::set<std::string> onSecond;
    for (CreditsText* l : second) onSecond.insert(l->text->text);
    ASSERT_EQ(content::Library::Songs().size(), size_t(game::kSongCount));
    for (const content::SongInfo& song : content::Library::Songs()) {
        EXPECT_TRUE(onSecond.count(song.title)) << song.title;
        EXPECT_TRUE(onSecond.count(song.creator)) << song.creator;
    }
    int covers = 0;
    // Shifting the mask right by the layer number brings that layer's bit to the bottom, and the &
    // 1 reads it: on layer 5, bit 5 decides. The x limit of 3 is halfway between the two page
    // centres, so pictures on the first page are not counted.
    for (SpriteRenderer* sr : FindObjectsOfType<SpriteRenderer>())
        covers += (page->creditIconCam->cullingMask >> sr->gameObject()->layer & 1u) &&
                  sr->transform()->position().x > 3.0f;
    EXPECT_EQ(covers, game::kSongCount) << "a cover beside each song, drawn by the icon camera";

    EXPECT_EQ(CountLogs(LogLevel::Warning, "Credits page"), 0) << "both pages fit the view";
}

TEST_F(CreditsScene, EveryLineFitsTheViewOfItsPageOnTallAndWideScreens) {
    for (auto [w, h] : {std::pair{540, 960}, std::pair{540, 1200}, std::pair{768, 1024}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        // Each size gets a scene built from nothing. The lines of the last pass have to go because
        // Open adds to the list, and the screen size is set before Open so that the scene comes up
        // with it in place.
        Engine::Instance().Reset();
        game::ResetForTests();
        lines.clear();
        Screen::width = w;
        Screen::height = h;
        Open();
        for (int n : {0, 1}) {
            if (n == 1) {
                // Given in fractions of the width because the screens differ: 432 to 108 pixels on
                // a width of 540, 614.4 to 153.6 on 768.
                Drag(w * 0.8f, w * 0.2f);
                Settle();
            }
            Camera* cam = page->creditCam;
            for (CreditsText* l : OnPage(n)) {
                auto* box = l->GetComponent<BoxCollider2D>();
                ASSERT_TRUE(box);
                const Vector3 c =
                    l->transform()->position() + Vector3(box->offset.x, box->offset.y, 0);
                // The collider's box stands for the extent of the line, and half its size either
                // way from its centre gives two opposite corners. Their depth stays that of the
                // line, which matters because the credits camera has perspective.
                const Vector3 lo =
                    cam->WorldToViewportPoint(c - Vector3(box->size.x, box->size.y, 0) * 0.5f);
                const Vector3 hi =
                    cam->WorldToViewportPoint(c + Vector3(box->size.x, box->size.y, 0) * 0.5f);
                EXPECT_GE(lo.x, 0.0f) << l->text->text;
                EXPECT_LE(hi.x, 1.0f) << l->text->text;
                EXPECT_GE(lo.y, 0.0f) << l->text->text;
                EXPECT_LE(hi.y, 0.93f) << l->text->text << ": clear of the back button's row";
            }
            Camera* icons = page->creditIconCam;
            for (SpriteRenderer* sr : FindObjectsOfType<SpriteRenderer>()) {
                const Vector3 c = sr->transform()->position();
                // Skips what the icon camera does not draw and what stands on the other page, by
                // the same 2.25 limit that OnPage uses.
                if (!(icons->cullingMask >> sr->gameObject()->layer & 1u) ||
                    std::abs(c.x - CreditsPageController::kPageWidth * static_cast<float>(n)) >
                        2.25f)
                    continue;
                // A sprite's size is given before scaling, so the lossy scale is applied to get
                // its half extents in the world.
                const Vector2 size = sr->sprite->size();
                const Vector3 half(size.x * sr->transform()->lossyScale().x * 0.5f,
                                   size.y * sr->transform()->lossyScale().y * 0.5f, 0);
                const Vector3 lo = icons->WorldToViewportPoint(c - half),
                              hi = icons->WorldToViewportPoint(c + half);
                EXPECT_GE(lo.x, 0.0f) << "picture at " << c.x << ", " << c.y;
                EXPECT_LE(hi.x, 1.0f) << "picture at " << c.x << ", " << c.y;
            }
        }
    }
}

TEST_F(CreditsScene, TheCameraArrivesThenSwipesBetweenThePagesAndRestsAtDepth445) {
    Open();
    EXPECT_FALSE(page->creditCam->orthographic)
        << "a lens, so that the music's push reads as a zoom";
    EXPECT_EQ(Camera::main(), page->creditCam.get());
    EXPECT_NEAR(page->transform()->position().y, 0.0f, 1e-3f);
    EXPECT_NEAR(page->transform()->position().z, CreditsPageController::kRestZ, 0.5f);
    EXPECT_EQ(UIManager::currentState, UIType::Credits);
    // A swipe to the left goes on to the second page, whose centre is at x = 6, and the swipe back
    // must land on 0 again.
    Drag(400, 150);
    Settle();
    EXPECT_NEAR(CamX(), 6.0f, 1e-3f);
    Drag(150, 400);
    Settle();
    EXPECT_NEAR(CamX(), 0.0f, 1e-3f);
}

TEST_F(CreditsScene, ATapOnALineWithAnAddressOpensItAndOtherLinesDoNothing) {
    Open();
    Camera* cam = page->creditCam;
    CreditsText* link = nullptr;
    // The loop does not stop at the first hit, so the last line with an address is the one tapped.
    for (CreditsText* l : OnPage(0))
        if (CreditsText::HasUrl(l->goToUrl)) link = l;
    ASSERT_TRUE(link) << "the first page credits the libraries with their pages";
    TapOn(link->transform()->position(), cam);
    EXPECT_EQ(Application::lastOpenedURL(), link->goToUrl);

    // Forgets the address just opened; otherwise it would still be there after the second tap and
    // look like a new one.
    Application::ResetState();
    // The songs are on the second page, so it has to be in view before one of them can be tapped.
    Drag(400, 150);
    Settle();
    CreditsText* song = LineWith(content::Library::Songs().front().title);
    ASSERT_TRUE(song);
    EXPECT_FALSE(CreditsText::HasUrl(song->goToUrl));
    TapOn(song->transform()->position(), cam);
    EXPECT_EQ(Application::lastOpenedURL(), "");
}

TEST_F(CreditsScene, TheBackButtonOnTheCreditsScreenReturnsToTheTitle) {
    Open();
    auto* back = FindObjectOfType<CreditsBackButton>();
    ASSERT_TRUE(back) << "the UI's Credits screen carries the back button";
    EXPECT_TRUE(back->gameObject()->activeInHierarchy());
    EXPECT_EQ(back->gameObject()->layer, LayerMask::NameToLayer("UI"));
    EXPECT_TRUE(back->pressSFX);
    // A touch on the button through the UI camera: the release starts the return.
    const Vector3 p = UIManager::uiCamera->WorldToScreenPoint(back->transform()->position());
    Input::PointerDown({p.x, p.y});
    Step();
    Input::PointerUp({p.x, p.y});
    Step();
    EXPECT_TRUE(page->isLeaving);
    EXPECT_EQ(Application::lastOpenedURL(), "") << "the tap under the button opens no line";
    ASSERT_TRUE(StepUntil([&] { return ActiveScene() == "Title"; }, 120));
    // The flag belongs to the class, so it can be read after the scene has changed.
    EXPECT_TRUE(CreditsPageController::cameFromCredits);
}

// ---------------------------------------------------------------------------------------------

class CreditsFile : public testing_support::EngineTest {};

TEST_F(CreditsFile, ReadsStylesAddressesAndColourModes) {
    // One item for each way of giving values: the first leaves out the address and colour, the
    // second gives both, and the icon has a picture and a height in place of text.
    const content::CreditsPages c = content::ParseCredits(R"({"pages": [
        {"items": [{"style": "title", "text": "A"},
                   {"style": "line", "text": "B", "url": "https://example.org/", "color": "background"},
                   {"style": "icon", "art": "logo/quokil_logo", "height": 1.5}]},
        {"items": [{"style": "songs"}, {"style": "gap"}]}]})");
    ASSERT_EQ(c.pages.size(), 2u);
    ASSERT_EQ(c.pages[0].size(), 3u);
    EXPECT_FALSE(c.pages[0][0].colorGiven) << "the style decides";
    EXPECT_EQ(c.pages[0][1].line.url, "https://example.org/");
    EXPECT_EQ(c.pages[0][1].line.color, ColorType::BACKGROUND);
    EXPECT_TRUE(c.pages[0][1].colorGiven);
    EXPECT_EQ(c.pages[0][2].art, "logo/quokil_logo");
    EXPECT_FLOAT_EQ(c.pages[0][2].height, 1.5f);
    // An item with no address holds the kNoUrl marker.
    EXPECT_EQ(c.pages[0][0].line.url, CreditsText::kNoUrl);
    EXPECT_EQ(c.pages[1][0].style, "songs");
}

TEST_F(CreditsFile, BadEntriesAreSkippedOrMendedWithAWarning) {
    // One broken or unusual item per row. A kept count of 0 means the item is dropped and its url
    // is not looked at; a null warning means that none may be logged. The file address, for
    // instance, keeps its line but loses the address and warns once. The javascript row needs its
    // own raw string delimiter because its text contains a closing bracket followed by a quote,
    // which would end a plain one.
    const struct {
        const char* item;
        size_t kept;
        const char* url;  // of the kept line
        const char* warning;
    } cases[] = {
        {R"({"style": "line", "text": "x", "url": "file:///etc/passwd"})", 1, " ",
         "not an http or https"},
        {R"j({"style": "line", "text": "x", "url": "javascript:alert(1)"})j", 1, " ",
         "not an http or https"},
        {R"({"style": "line", "text": "x", "url": "HTTPS://example.org/"})", 1,
         "HTTPS://example.org/", nullptr},
        {R"({"style": "line", "text": "x", "color": "purple"})", 1, " ", "unknown colour mode"},
        {R"({"style": "marquee", "text": "x"})", 0, nullptr, "unknown style"},
        {R"({"text": "x"})", 0, nullptr, "has no style"},
        {R"("just text")", 0, nullptr, "has no style"},
        {R"({"style": "line"})", 0, nullptr, "has no text"},
        {R"({"style": "icon", "height": 1})", 0, nullptr, "an icon needs"},
        {R"({"style": "icon", "art": "logo/quokil_logo", "height": -2})", 0, nullptr,
         "an icon needs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // Emptied for each row, so that a warning from an earlier one is not counted again.
        logs.clear();
        // The item is put in as a complete JSON value, which lets a row be a bare string as well
        // as an object.
        const auto pages =
            content::ParseCredits(std::string(R"({"pages": [{"items": [)") + c.item + "]}]}");
        ASSERT_EQ(pages.pages.size(), 2u) << "a missing second page is made up";
        ASSERT_EQ(pages.pages[0].size(), c.kept);
        if (c.kept) {
            EXPECT_EQ(pages.pages[0][0].line.url, c.url);
        }
        // A row with a warning must log it exactly once. A row without one searches for the
        // general words instead and must find nothing.
        EXPECT_EQ(CountLogs(LogLevel::Warning, c.warning ? c.warning : "credits page"),
                  c.warning ? 1 : 0);
    }
}

TEST_F(CreditsFile, NoPagesAtAllIsAnErrorAndAThirdPageIsLeftOut) {
    // Empty text, JSON cut short, the wrong type at the top, pages that are not a list, and an
    // empty list. All of them throw, whereas a single page is enough to be mended with a second
    // one.
    for (const char* text : {"", "{", "[]", R"({"pages": 3})", R"({"pages": []})"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(content::ParseCredits(text), std::runtime_error);
    }
    // Too many pages are no error: the first two are kept and the third costs one warning.
    const auto c =
        content::ParseCredits(R"({"pages": [{"items": []}, {"items": []}, {"items": []}]})");
    EXPECT_EQ(c.pages.size(), 2u);
    EXPECT_EQ(CountLogs(LogLevel::Warning, "credits page 3 is left out"), 1);
}

TEST_F(CreditsFile, TheShippedFileReadsCleanly) {
    std::ifstream in(Assets::Path("data/credits.json"));
    ASSERT_TRUE(in) << "the credits file is copied into the build";
    std::stringstream text;
    text << in.rdbuf();
    const content::CreditsPages c = content::ParseCredits(text.str());
    ASSERT_EQ(c.pages.size(), 2u);
    EXPECT_GT(c.pages[0].size(), 3u);
    bool songs = false;
    // Once true the flag stays true, so the songs item may stand anywhere on the page.
    for (const auto& item : c.pages[1]) songs |= item.style == "songs";
    EXPECT_TRUE(songs) << "the second page lists the songs";
    // The parser warns about what it skips or mends, so no warnings means that the shipped entries
    // were taken as written.
    EXPECT_EQ(CountLogs(LogLevel::Warning), 0);
    EXPECT_EQ(CountLogs(LogLevel::Error), 0);
}

}  // namespace
}  // namespace boot_content_test
