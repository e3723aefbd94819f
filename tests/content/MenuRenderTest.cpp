// The title menu pages as the game builds them, through the renderer on an offscreen frame:
// the options page and the EPIC badge page before and after the character lands. Each case
// leaves a PNG in the build folder (tests/menu-*.png) to look at.
#include <gtest/gtest.h>

#include "tests/support/Offscreen.h"

#include <cstdlib>

#include "content/TitleMenuPages.h"
#include "game/general/AssetHolder.h"
#include "game/general/ResetForTests.h"
#include "game/menu/EpicBackButton.h"
#include "game/music/Music.h"
#include "game/ui/UILayerTag.h"
#include "game/ui/UIManager.h"
#include "game/ui/UITypeTag.h"
#include "game/visual/ColorChanger.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/TextMesh.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/text/Localisation.h"
#include "tests/support/EngineTest.h"

namespace menu_test {
namespace {

using namespace platform;
using namespace game;

// The height agrees with the cameras' orthographicSize of 4: 480 pixels over 8 units is 60, the
// same as 270 over 4.5. Page points therefore run from -2.25 to 2.25 across and from -4 to 4 up;
// changing one of these numbers alone breaks every window measured below.
constexpr int kW = 270, kH = 480;  // 60 pixels per world unit
constexpr float kPx = kW / 4.5f;

// Builds the title's menu pages under a UI camera, over a plain backdrop from the main camera. A
// case switches to a page, steps until its animation has reached the wanted moment, reads the
// frame and counts pixels that differ from the expected background.
class MenuRenderTest : public testing_support::EngineTest {
  protected:
    // Runs once for the whole suite. The result is kept in started_, so that each case fails in
    // SetUp with a message when there is no context, instead of drawing without one.
    static void SetUpTestSuite() { started_ = testing_support::StartOffscreenRendering(kW, kH); }
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(started_) << "no offscreen GL context";
        PlayerPrefs::OpenInMemory();
        Localisation::Reset();
        Localisation::SetLanguage("en");
        Screen::width = kW;
        Screen::height = kH;
        game::ResetForTests();
        AssetHolder::isInitialized = true;
        RenderSettings::resolutionScale = 1.0f;
        Time::timeScale = 1.0f;

        // The title's world behind the menu: a dark blue backdrop.
        auto* go = GameObject::Create("Main Camera");
        go->tag = "MainCamera";
        go->transform()->SetPosition({0, 4, -10});
        auto* cam = go->AddComponent<Camera>();
        cam->orthographicSize = 4;
        cam->backgroundColor = {0.08f, 0.1f, 0.22f, 1};

        GameObject* m = GameObject::Create("MusicPlayer");
        music = m->AddComponent<Music>();
        music->SetEnabled(false);
        auto* colors = GameObject::Create("ColorChanger")->AddComponent<ColorChanger>();
        colors->SetEnabled(false);
        colors->colorA = {0.45f, 0.75f, 1.0f, 1};
        colors->colorB = {1.0f, 0.55f, 0.8f, 1};

        // Comes last because the pages are built in the language set above, with the settings
        // store open and the Music and ColorChanger objects in the scene.
        BuildUI();
    }
    void TearDown() override {
        // The engine is torn down first and the store closed last, so it is still open during the
        // steps before.
        EngineTest::TearDown();
        game::ResetForTests();
        Localisation::Reset();
        PlayerPrefs::Close();
    }

    // The UI camera with the title screen's pages, as the UI template lays them out.
    void BuildUI() {
        GameObject* root = GameObject::Create("UICamera");
        // Far to the side of the main camera at x 0. The title's local z of 10 below cancels the
        // -10 here, which puts the pages at world z 0, in front of this camera.
        root->transform()->SetPosition({1000, 0, -10});
        auto* cam = root->AddComponent<Camera>();
        cam->orthographic = true;
        cam->orthographicSize = 4.0f;
        cam->depth = 1.0f;
        // Clearing depth but not colour leaves the main camera's backdrop visible behind the
        // pages.
        cam->clearFlags = CameraClearFlags::Depth;
        const int ui = LayerMask::NameToLayer("UI");
        cam->cullingMask = 1u << static_cast<uint32_t>(ui);
        manager = root->AddComponent<UIManager>();
        GameObject* title = GameObject::Create("Title");
        title->transform()->SetParent(root->transform(), false);
        title->transform()->SetLocalPosition({0, 0, 10});
        title->AddComponent<UITypeTag>()->state = UIType::Title;
        Transform* pages[5] = {};
        // These numbers are the layers that the cases pass to SwitchUI: 1 for the options, 2 for
        // the delete question, 4 for the EPIC page. Slot 3 stays null and is not used.
        for (int n : {0, 1, 2, 4}) {
            GameObject* p = GameObject::Create("Page" + std::to_string(n));
            p->transform()->SetParent(title->transform(), false);
            p->AddComponent<UILayerTag>()->layer = n;
            pages[n] = p->transform();
        }
        content::BuildTitleMenuPages(pages[0], pages[1], pages[2], pages[4]);
        // After the pages are built, so that their contents get the layer too; the camera's mask
        // leaves out anything on another layer. Init follows once the tagged pages are in place.
        SetLayer(root, ui);
        manager->Init();
    }
    static void SetLayer(GameObject* go, int layer) {
        go->layer = layer;
        for (Transform* c : go->transform()->children()) SetLayer(c->gameObject(), layer);
    }

    // Reads what the last step drew, so a Step must come between a change and this call. A failed
    // read is reported, but the case carries on with the image as it is.
    Image Frame(const std::string& name) {
        Image img;
        EXPECT_TRUE(RenderSystem::ReadFrame(img));
        img.WritePng("tests/menu-" + name + ".png");
        return img;
    }
    // Pixels within `half` world units of the page point (x, y) that stand out from the
    // backdrop by more than `contrast` in some channel.
    static int Marked(const Image& img, float x, float y, float halfW, float halfH, Color backdrop,
                      float contrast = 0.25f) {
        // Page (0, 0) is the middle of the frame and y counts upwards. The point (-1.4, 2.25)
        // becomes pixel (51, 375), and a half size of 0.25 becomes 15 pixels, a window of 31 by 31
        // or 961 pixels. The window is not clipped here, so callers keep it inside the frame.
        const int cx = static_cast<int>(kW / 2 + x * kPx), cy = static_cast<int>(kH / 2 + y * kPx);
        const int hw = static_cast<int>(halfW * kPx), hh = static_cast<int>(halfH * kPx);
        int n = 0;
        for (int py = cy - hh; py <= cy + hh; ++py)
            for (int px = cx - hw; px <= cx + hw; ++px) {
                const Color c = img.PixelAt(px, py);
                // One differing channel is enough, and a pixel adds at most one to the count.
                // Alpha is not compared.
                n += std::abs(c.r - backdrop.r) > contrast ||
                     std::abs(c.g - backdrop.g) > contrast || std::abs(c.b - backdrop.b) > contrast;
            }
        return n;
    }
    GameObject* Find(const std::string& name) const { return GameObject::Find(name); }

    Music* music = nullptr;
    UIManager* manager = nullptr;
    static inline bool started_ = false;
};

TEST_F(MenuRenderTest, TheOptionsPageShowsEveryIconWithItsCaptionApart) {
    UIManager::SwitchUI(UIType::Title, 1);
    Step(60);  // the pop-ins are over
    Image img = Frame("options");
    const Color backdrop{0.08f, 0.1f, 0.22f, 1};
    struct Icon {
        const char* name;
        float x, y;
        bool caption;
    } icons[] = {{"Music", -1.4f, 2.25f, true},    {"Sfx", 0, 2.25f, true},
                 {"Voice", 1.4f, 2.25f, true},     {"LoopOne", -1.4f, 0.0f, true},
                 {"LoopAll", 0.0f, 0.0f, true},    {"Calibrate", 1.4f, 0.0f, true},
                 {"Quality", -1.4f, -1.45f, true}, {"DeleteData", 0, -1.45f, true},
                 {"Cheat", 1.4f, -1.45f, true},    {"Back", 0, -3.0f, false}};
    // The three windows of an icon lie one below the other without touching: the icon down to 0.25
    // below its centre, the gutter from 0.42 to 0.46, the caption from 0.52 to 0.72.
    for (const Icon& i : icons) {
        // (the unselected loop mode is drawn dim, but plainly there)
        EXPECT_GT(Marked(img, i.x, i.y, 0.25f, 0.25f, backdrop), 120)
            << i.name << ": its icon is drawn";
        if (i.caption) {
            EXPECT_GT(Marked(img, i.x, i.y - 0.62f, 0.5f, 0.1f, backdrop), 30)
                << i.name << ": its caption";
        }
        // A clear gutter between an icon and its caption: the two never run together.
        if (i.caption) {
            // A half height of 0.02 is cut to one pixel, so this window is 37 by 3, 111 pixels, of
            // which fewer than 12 may be marked.
            EXPECT_LT(Marked(img, i.x, i.y - 0.44f, 0.3f, 0.02f, backdrop), 12) << i.name;
        }
    }
    EXPECT_GT(Marked(img, 0, 3.2f, 1.0f, 0.15f, backdrop), 150) << "the heading";
    // Each volume: its - and + and the readout between, under its switch's caption.
    for (float x : {-1.4f, 0.0f, 1.4f}) {
        for (float dx : {-0.44f, 0.44f})
            EXPECT_GT(Marked(img, x + dx, 1.12f, 0.1f, 0.1f, backdrop), 15) << x << dx;
        EXPECT_GT(Marked(img, x, 1.12f, 0.2f, 0.08f, backdrop), 15) << x << ": the readout";
        // The + of one column stands at 0.44 and the - of the next at 1.4 - 0.44 = 0.96, so 0.72
        // falls in the space between. For the last column it is the margin at the screen's right
        // edge.
        EXPECT_LT(Marked(img, x + 0.72f, 1.12f, 0.04f, 0.12f, backdrop), 3)
            << x << ": apart from the next";
    }
    // Captions are laid out within the screen and apart from their neighbours.
    for (const char* name :
         {"Music", "Voice", "Quality", "Cheat", "LoopOne", "LoopAll", "Calibrate"}) {
        // Relies on the caption being the button's first child. The width comes from the text's
        // layout rather than from pixels; columns are 1.4 apart, so the limit of 1.3 leaves a gap
        // of 0.1.
        auto* caption =
            Find(name)->transform()->children().front()->gameObject()->GetComponent<TextMesh>();
        ASSERT_TRUE(caption) << name;
        auto [lo, hi] = caption->localBounds();
        const float width = (hi.x - lo.x) * caption->transform()->lossyScale().x;
        EXPECT_LT(width, 1.3f) << name << " \"" << caption->text << "\" overlaps its neighbour";
    }
}

TEST_F(MenuRenderTest, TheEpicPageShowsTheCharacterFallingThenLandedUnderTheBadge) {
    UIManager::SwitchUI(UIType::Title, 4);
    Step(20);  // 0.5 s: the character has come into view, the badge is not yet shown
    Image falling = Frame("epic-falling");
    // The backdrop at a fifth of its brightness, as it looks behind this page. Blue falls from
    // 0.22 to 0.044, a difference of 0.176 and under the 0.25 contrast, so a backdrop still fading
    // is not counted as a mark.
    const Color dim{0.08f * 0.2f, 0.1f * 0.2f, 0.22f * 0.2f, 1};
    Transform* miu = Find("Miu")->transform();
    // Taken before any further step, so that the position matches the frame just read.
    const Vector3 mid = miu->localPosition();
    ASSERT_GT(mid.y, 2.0f);
    EXPECT_GT(Marked(falling, mid.x, mid.y, 0.3f, 0.3f, dim), 800) << "the character in the air";
    // The badge's left wing, beside the falling character.
    EXPECT_LT(Marked(falling, -0.9f, 2.9f, 0.06f, 0.1f, dim), 3)
        << "the badge waits for the landing";

    Step(60);  // landed, the shake over, the wave on its way out
    Image landed = Frame("epic-landed");
    // Compared with the end position itself, so an offset left over from the fall or the shake
    // would fail here.
    EXPECT_EQ(miu->localPosition(), EpicBackButton::kMiuEnd);
    EXPECT_GT(Marked(landed, 0, -0.5f, 0.4f, 0.4f, dim), 1500) << "the character on its spot";
    EXPECT_GT(Marked(landed, 0, 2.2f, 0.8f, 0.6f, dim), 3000) << "the badge";
    EXPECT_GT(Marked(landed, -0.9f, 2.9f, 0.06f, 0.1f, dim), 20) << "with its wings";
    EXPECT_GT(Marked(landed, 0, 0.85f, 1.5f, 0.1f, dim), 60) << "its caption";
    EXPECT_GT(Marked(landed, 0, -3.0f, 0.25f, 0.25f, dim), 150) << "the way back";
}

// Widest laid-out line of a text, in world units.
float WorldWidth(TextMesh* t) {
    // lossyScale takes in the parents' scales as well, so texts at different depths of a page can
    // be held to the same limits.
    auto [lo, hi] = t->localBounds();
    return (hi.x - lo.x) * t->transform()->lossyScale().x;
}

TEST_F(MenuRenderTest, TextsFitTheirPlacesInEveryLanguage) {
    for (const std::string& lang : Localisation::Languages()) {
        // Has to come before the pages are built, since their texts are made in the language
        // current at that time.
        ASSERT_TRUE(Localisation::SetLanguage(lang));
        GameObject* options = GameObject::Create("Options-" + lang);
        GameObject* question = GameObject::Create("Question-" + lang);
        GameObject* epic = GameObject::Create("Epic-" + lang);
        // These copies hang under no camera and are measured, never looked at in a frame. The
        // title page is passed as null because it is not measured here.
        content::BuildTitleMenuPages(nullptr, options->transform(), question->transform(),
                                     epic->transform());
        // This loop looks at texts one level down, inside the buttons; texts placed directly on a
        // page are measured further below.
        int captions = 0, readouts = 0;
        for (Transform* button : options->transform()->children())
            for (Transform* child : button->children())
                if (auto* t = child->gameObject()->GetComponent<TextMesh>()) {
                    if (child->gameObject()->name() == "Readout") {
                        // Between a volume's - and + (0.88 apart, 0.3 wide).
                        ++readouts;
                        // The space between the two signs is 0.88 - 0.3 = 0.58, so 0.54 leaves
                        // 0.02 on either side.
                        EXPECT_LT(WorldWidth(t), 0.54f) << lang << ": \"" << t->text << "\"";
                        continue;
                    }
                    ++captions;
                    // Icons stand 1.4 units apart.
                    EXPECT_LT(WorldWidth(t), 1.3f) << lang << ": \"" << t->text << "\"";
                }
        // The exact counts also keep the width checks from passing because no text was found.
        EXPECT_EQ(captions, 11) << lang;
        EXPECT_EQ(readouts, 3) << lang;
        for (GameObject* page : {options, question, epic})
            for (Transform* child : page->transform()->children())
                if (auto* t = child->gameObject()->GetComponent<TextMesh>()) {
                    // The screen is 4.5 units wide, so a centred text keeps at least 0.15 free at
                    // each side.
                    EXPECT_LT(WorldWidth(t), 4.2f)
                        << lang << ": \"" << t->text << "\" leaves the screen";
                }
        // The sound-sync page, with the longest texts its take can show.
        GameObject* sync = GameObject::Create("Sync-" + lang);
        content::BuildCalibrationPage(sync->transform());
        // Puts sample numbers in place of the first {0} and the first {1}; 3 is the length of such
        // a mark. A text without marks comes back unchanged.
        auto fill = [](const char* key) {
            std::string text = Localisation::Get(key);
            for (auto [mark, value] : {std::pair{"{0}", "-250"}, std::pair{"{1}", "120"}})
                if (size_t at = text.find(mark); at != std::string::npos)
                    text.replace(at, 3, value);
            return text;
        };
        int shown = 0;
        for (Transform* child : sync->transform()->children()) {
            auto* t = child->gameObject()->GetComponent<TextMesh>();
            if (!t) continue;
            std::vector<std::string> texts{t->text};
            // These two labels change during a take, so both are tried with all six messages
            // besides the text they were built with.
            if (child->gameObject()->name() == "Progress" ||
                child->gameObject()->name() == "Result")
                for (const char* key : {"Calib.Progress", "Calib.Even", "Calib.TooUneven",
                                        "Calib.Result", "Calib.Current", "Calib.Saved"})
                    texts.push_back(fill(key));
            for (const std::string& text : texts) {
                // The bounds are read straight after the change, with no step between, so they
                // must follow the current text.
                t->text = text;
                ++shown;
                EXPECT_LT(WorldWidth(t), 4.2f)
                    << lang << ": \"" << t->text << "\" leaves the screen";
            }
        }
        // Progress and Result give seven texts each, their own and six messages, which makes 14
        // before any other label is counted.
        EXPECT_GE(shown, 14) << lang;
        Destroy(options);
        Destroy(question);
        Destroy(epic);
        Destroy(sync);
        // Gives the engine a frame to finish the destruction before the next language's pages are
        // built.
        Step();
    }
}

TEST_F(MenuRenderTest, TheDeleteQuestionStandsAboveItsTwoAnswers) {
    UIManager::SwitchUI(UIType::Title, 2);
    Step(60);
    Image img = Frame("delete");
    // Behind this page the backdrop is expected at two fifths of its brightness, not the one fifth
    // of the EPIC page.
    const Color dim{0.08f * 0.4f, 0.1f * 0.4f, 0.22f * 0.4f, 1};
    EXPECT_GT(Marked(img, 0, 1.3f, 1.8f, 0.15f, dim), 200) << "the question";
    EXPECT_GT(Marked(img, 0, 0.55f, 1.8f, 0.3f, dim), 200) << "what is lost";
    EXPECT_GT(Marked(img, -0.9f, -0.9f, 0.3f, 0.3f, dim), 300) << "yes";
    EXPECT_GT(Marked(img, 0.9f, -0.9f, 0.3f, 0.3f, dim), 300) << "no";
    // A strip 13 pixels wide around the middle. The answers' windows begin 0.6 from the centre, so
    // neither reaches into it.
    EXPECT_LT(Marked(img, 0, -0.9f, 0.1f, 0.3f, dim), 10) << "with room between them";

    // The title page's own two entries sit in the top corners.
    UIManager::SwitchUI(UIType::Title, 0);
    Step(60);
    Image title = Frame("title");
    const Color backdrop{0.08f, 0.1f, 0.22f, 1};
    // The lower contrast of 0.15 lets fainter marks count. It helps the two corner entries here
    // and makes the check for an empty middle stricter.
    EXPECT_GT(Marked(title, -1.75f, 3.45f, 0.2f, 0.2f, backdrop, 0.15f), 100) << "the options gear";
    EXPECT_GT(Marked(title, 1.75f, 3.45f, 0.2f, 0.2f, backdrop, 0.15f), 100) << "the EPIC entry";
    // The window covers 181 by 301 pixels, more than 54000, and fewer than 10 may differ, so
    // content left over from the delete page would show up.
    EXPECT_LT(Marked(title, 0, 0, 1.5f, 2.5f, backdrop, 0.15f), 10) << "nothing else of this page";
}

}  // namespace
}  // namespace menu_test
