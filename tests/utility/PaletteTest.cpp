/*
 * Follows colours from a palette down to mesh vertices. A selection state picks a set of three
 * colours from the palette; PaletteControl hands two of them to a Gradient and one to a Shadow,
 * and the Gradient tints the vertices of the graphic on its object. The first tests check the
 * colour arithmetic and the colour comparison alone, the middle ones read vertices from built
 * meshes, and the last ones drive a whole button with pointer input.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"
#include "tests/support/EngineTest.h"
#include "utility/ui/Gradient.h"
#include "utility/ui/PaletteControl.h"
#include "utility/ui/SelectablePalette.h"

namespace {

using namespace QuokilGames;
using platform::Color;
using platform::GameObject;
using platform::ui::Color32;
using State = PaletteControl::SelectionState;

// Compares per channel with a small tolerance, because sums such as 0.2 + 0.05 are not exact in
// float.
void ExpectColor(Color actual, Color expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-6f);
    EXPECT_NEAR(actual.g, expected.g, 1e-6f);
    EXPECT_NEAR(actual.b, expected.b, 1e-6f);
    EXPECT_NEAR(actual.a, expected.a, 1e-6f);
}

// Sets only the normal and disabled colours; the tests expect the other states as offsets from
// normal, 0.05 for highlighted and selected and 0.1 for pressed, with alpha left alone. The blue
// of 0.95 is high enough for the pressed offset to pass 1.
SelectablePalette TestPalette() {
    SelectablePalette p;
    p.normalColorV1 = {0.2f, 0.4f, 0.95f, 1};
    p.normalColorV2 = {0.1f, 0.1f, 0.1f, 1};
    p.disabledColorV1 = {0.5f, 0.5f, 0.5f, 1};
    p.disabledColorV2 = {0.3f, 0.3f, 0.3f, 1};
    p.shadowNormalColor = {0, 0, 0, 0.5f};
    p.shadowDisabledColor = {0.2f, 0.2f, 0.2f, 0.5f};
    return p;
}

TEST(SelectablePaletteTest, ColoursPerState) {
    const SelectablePalette p = TestPalette();
    struct Case {
        State state;
        Color shadow, c1, c2;
    };
    // The last row uses a value outside the named states, which must fall back to the normal
    // colours.
    const Case cases[] = {
        {State::Normal, {0, 0, 0, 0.5f}, {0.2f, 0.4f, 0.95f, 1}, {0.1f, 0.1f, 0.1f, 1}},
        {State::Highlighted,
         {0.05f, 0.05f, 0.05f, 0.5f},
         {0.25f, 0.45f, 1.0f, 1},
         {0.15f, 0.15f, 0.15f, 1}},
        // Offsets are not clamped: 0.95 + 0.1 stays 1.05 in the palette.
        {State::Pressed, {0.1f, 0.1f, 0.1f, 0.5f}, {0.3f, 0.5f, 1.05f, 1}, {0.2f, 0.2f, 0.2f, 1}},
        {State::Selected,
         {0.05f, 0.05f, 0.05f, 0.5f},
         {0.25f, 0.45f, 1.0f, 1},
         {0.15f, 0.15f, 0.15f, 1}},
        {State::Disabled, {0.2f, 0.2f, 0.2f, 0.5f}, {0.5f, 0.5f, 0.5f, 1}, {0.3f, 0.3f, 0.3f, 1}},
        {static_cast<State>(9), {0, 0, 0, 0.5f}, {0.2f, 0.4f, 0.95f, 1}, {0.1f, 0.1f, 0.1f, 1}},
    };
    for (const Case& c : cases) {
        // Adds the state's number to a failure message, since all rows share the same checks.
        SCOPED_TRACE(static_cast<int>(c.state));
        const PaletteSet set = PaletteControl::SetFor(p, c.state);
        ExpectColor(set.shadowColor, c.shadow);
        ExpectColor(set.color1, c.c1);
        ExpectColor(set.color2, c.c2);
    }
}

TEST(GradientCompare, CarefulComparisonThreshold) {
    // A red difference of 0.0029 still matches and 0.0031 does not, so the limit lies near 0.003.
    // Alpha counts too: a difference of 0.01 there is a mismatch.
    EXPECT_TRUE(Gradient::CompareCarefully({0.5f, 0.5f, 0.5f, 1}, {0.5029f, 0.5f, 0.5f, 1}));
    EXPECT_FALSE(Gradient::CompareCarefully({0.5f, 0.5f, 0.5f, 1}, {0.5031f, 0.5f, 0.5f, 1}));
    EXPECT_FALSE(Gradient::CompareCarefully({0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.99f}));
}

class GradientTest : public testing_support::EngineTest {
  protected:
    // A 100 x 40 image at the origin with a gradient from white (top) to black (bottom).
    std::pair<platform::ui::Image*, Gradient*> Make(Color graphicColor) {
        GameObject* go = GameObject::Create("Img");
        go->AddComponent<platform::ui::RectTransform>()->sizeDelta = {100, 40};
        auto* image = go->AddComponent<platform::ui::Image>();
        image->SetColor(graphicColor);
        // No end colours are set here, so the white and black that the tests see are the
        // gradient's defaults, as is its global mode.
        auto* gradient = go->AddComponent<Gradient>();
        return {image, gradient};
    }
};

TEST_F(GradientTest, GlobalGradientOnASingleQuadSpansItsHeight) {
    auto [image, gradient] = Make(Color::white());
    const auto& v = image->mesh().vertices();  // bottom-left, top-left, top-right, bottom-right
    EXPECT_EQ(v[0].color, (Color32{0, 0, 0, 255}));
    EXPECT_EQ(v[1].color, (Color32{255, 255, 255, 255}));
    // Diagonal has no global form: drawn vertically and the setting is left vertical.
    gradient->SetGradientDir(GradientDir::DiagonalLeftToRight);
    // Call mesh() again after each setter, so that the check reads the mesh made with the new
    // setting.
    EXPECT_EQ(image->mesh().vertices()[1].color, (Color32{255, 255, 255, 255}));
    EXPECT_EQ(gradient->GetGradientDir(), GradientDir::Vertical);
    gradient->SetGradientDir(GradientDir::Horizontal);
    // In global mode the horizontal gradient has the second colour at the left and the first at
    // the right.
    EXPECT_EQ(image->mesh().vertices()[0].color, (Color32{0, 0, 0, 255}));
    EXPECT_EQ(image->mesh().vertices()[3].color, (Color32{255, 255, 255, 255}));
}

// A graphic whose vertices carry their own colour (as rich text does), not the graphic's.
struct FixedColourGraphic : platform::ui::Graphic {
    Color32 vertexColor{128, 255, 255, 255};
    // The base class must build the vertices first. Each one is then copied out, recoloured and
    // written back, since changing the copy alone would leave the mesh as it was.
    void OnPopulateMesh(platform::ui::VertexHelper& vh) override {
        Graphic::OnPopulateMesh(vh);
        for (int i = 0; i < vh.currentVertCount(); ++i) {
            platform::ui::UIVertex v;
            vh.PopulateUIVertex(v, i);
            v.color = vertexColor;
            vh.SetUIVertex(v, i);
        }
    }
};

TEST_F(GradientTest, NearlyMatchingColourIsTintedLocallyButNotGlobally) {
    GameObject* go = GameObject::Create("Rich");
    auto* graphic = go->AddComponent<FixedColourGraphic>();
    // 0.002 away in red from the vertices' 128/255.
    graphic->SetColor({128 / 255.0f + 0.002f, 1, 1, 1});
    auto* gradient = go->AddComponent<Gradient>();
    // White multiplies to no change and grey halves, so the green channel at the top shows whether
    // the tint was applied: 255 without it, 128 with it.
    gradient->SetVertex2(Color::white());
    gradient->SetVertex1({0.5f, 0.5f, 0.5f, 1});
    EXPECT_EQ(graphic->mesh().vertices()[1].color.g, 255);  // global: untouched
    // The 0.002 gap is inside the limit of the careful comparison, so local mode takes the vertex
    // as matching, while global mode left it alone.
    gradient->SetGradientMode(GradientMode::Local);
    EXPECT_EQ(graphic->mesh().vertices()[1].color.g, 128);  // local: tinted by vertex1
    // Overwriting every colour tints regardless of the match.
    gradient->SetGradientMode(GradientMode::Global);
    gradient->SetOverwriteAllColor(true);
    // Tinting multiplies: 128 * 0.5 = 64 for red, and 255 * 0.5 = 127.5 rounds to 128 for green
    // and blue.
    EXPECT_EQ(graphic->mesh().vertices()[1].color, (Color32{64, 128, 128, 255}));
}

TEST_F(GradientTest, LocalGradientFollowsTheCornerTable) {
    GameObject* go = GameObject::Create("Label");
    auto* text = go->AddComponent<platform::ui::Text>();
    text->SetText("AB");
    auto* gradient = go->AddComponent<Gradient>();
    gradient->SetGradientMode(GradientMode::Local);
    gradient->SetVertex1(Color::red());
    gradient->SetVertex2(Color::blue());
    // The middle colour is the average of both ends, 127.5 rounded up to 128; diagonals use it on
    // the two corners off their line.
    const Color32 red{255, 0, 0, 255}, blue{0, 0, 255, 255}, mid{128, 0, 128, 255};
    struct Case {
        GradientDir dir;
        Color32 corner[4];
    };
    // Corners run top-left, top-right, bottom-right, bottom-left, which differs from the image
    // quad above that starts at the bottom-left. Left to right, the diagonal goes from top-left to
    // bottom-right; right to left, from top-right to bottom-left.
    const Case cases[] = {
        {GradientDir::Vertical, {red, red, blue, blue}},
        {GradientDir::Horizontal, {red, blue, blue, red}},
        {GradientDir::DiagonalLeftToRight, {red, mid, blue, mid}},
        {GradientDir::DiagonalRightToLeft, {mid, red, mid, blue}},
    };
    for (const Case& c : cases) {
        gradient->SetGradientDir(c.dir);
        const auto& v = text->mesh().vertices();
        // Two glyphs with four vertices each. In local mode every glyph repeats the full pattern,
        // hence the index modulo 4. The size is asserted because the loop below would otherwise
        // read past the end.
        ASSERT_EQ(v.size(), 8u);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(v[i].color, c.corner[i % 4]) << int(c.dir) << " vertex " << i;
    }
    // A single line of text has no height in its first and last vertices: measured over all.
    gradient->SetGradientMode(GradientMode::Global);
    gradient->SetGradientDir(GradientDir::Vertical);
    EXPECT_EQ(text->mesh().vertices()[0].color, red);   // top-left of the first glyph
    EXPECT_EQ(text->mesh().vertices()[3].color, blue);  // its bottom-left
}

TEST_F(GradientTest, PressedColourAboveOneIsClampedOnTheVertices) {
    auto [image, gradient] = Make(Color::white());
    // 1.05 * 255 is about 268, which does not fit in a byte. Palettes can produce such values for
    // the pressed state, so the limit has to be applied here.
    gradient->SetVertex1({1.05f, 0.5f, 0.5f, 1});
    EXPECT_EQ(image->mesh().vertices()[1].color.r, 255);
}

class PaletteControlTest : public testing_support::EngineTest {
  protected:
    // Builds a button under a canvas with its position at the point where Press and Release aim.
    // Moving the button means changing those points as well.
    void SetUp() override {
        EngineTest::SetUp();
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<platform::ui::Canvas>();
        GameObject* button = GameObject::Create("Button");
        button->transform()->SetParent(canvas->transform());
        button->transform()->SetPosition({100, 100, 0});
        button->AddComponent<platform::ui::RectTransform>()->sizeDelta = {100, 40};
        image = button->AddComponent<platform::ui::Image>();
        gradient = button->AddComponent<Gradient>();
        shadow = button->AddComponent<platform::ui::Shadow>();
        selectable = button->AddComponent<platform::ui::Selectable>();
        control = button->AddComponent<PaletteControl>();
        control->gradient = gradient;
        control->shadowComponent = shadow;
        // Set the palette after the gradient and the shadow are assigned: the first test expects
        // the normal colours on them before any frame has run.
        control->SetPalette(std::make_shared<SelectablePalette>(TestPalette()));
    }
    // The pointer event alone is not enough; the Step after it lets the control take up the new
    // state.
    void Press() {
        platform::Input::PointerDown({100, 100});
        Step();
    }
    void Release() {
        platform::Input::PointerUp({100, 100});
        Step();
    }
    platform::ui::Image* image = nullptr;
    Gradient* gradient = nullptr;
    platform::ui::Shadow* shadow = nullptr;
    platform::ui::Selectable* selectable = nullptr;
    PaletteControl* control = nullptr;
};

TEST_F(PaletteControlTest, FollowsPressSelectionAndDisabling) {
    const SelectablePalette p = TestPalette();
    ExpectColor(gradient->Vertex1(), p.normalColorV1);
    Press();
    EXPECT_EQ(control->currentSelectionState(), State::Pressed);
    ExpectColor(gradient->Vertex1(), p.pressedColorV1());
    ExpectColor(shadow->effectColor(), p.shadowPressedColor());
    Release();  // still selected after release: the highlighted colours
    EXPECT_EQ(control->currentSelectionState(), State::Selected);
    ExpectColor(gradient->Vertex1(), p.selectedColorV1());
    // Pressed while selected shows pressed; a disabled control shows disabled even then.
    Press();
    ExpectColor(gradient->Vertex2(), p.pressedColorV2());
    // The pointer is still down and the button still selected, so this checks that disabled wins
    // over both.
    selectable->SetInteractable(false);
    Step();
    EXPECT_EQ(control->currentSelectionState(), State::Disabled);
    ExpectColor(gradient->Vertex1(), p.disabledColorV1);
    ExpectColor(shadow->effectColor(), p.shadowDisabledColor);
}

TEST_F(PaletteControlTest, UnchangedStateMarksNothingForRebuilding) {
    // Build the mesh before taking the count, so that work left over from the setup does not blur
    // the comparison.
    image->mesh();
    const int dirty = image->dirtyCount();
    // Normal is already the current state, so passing it again must not touch the image.
    control->OnSelectionStateChagne(State::Normal);
    Step(3);
    EXPECT_EQ(image->dirtyCount(), dirty);
    // Disabling clears the pointer flags; enabling applies the state at once.
    Press();
    control->SetEnabled(false);
    EXPECT_FALSE(control->isPointerDown);
    EXPECT_FALSE(control->hasSelection);
    control->SetEnabled(true);
    // No Step comes before this check. With the flags cleared, the earlier press does not come
    // back as pressed or selected.
    EXPECT_EQ(control->lastSelectionState, State::Normal);
}

}  // namespace
