/*
 * Checks the canvas classes without drawing: the meshes that graphics build, the states a
 * Selectable passes through as the pointer moves and presses, and the way nested CanvasGroups
 * combine. Mesh and group results are read straight after a setter. Pointer input is different: a
 * test queues it on Input and it is judged after the next Step(), when EventSystem and the
 * Selectables have taken it in.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"
#include "tests/support/EngineTest.h"

namespace {

using namespace platform;
using namespace platform::ui;

class CanvasUiTest : public testing_support::EngineTest {
  protected:
    GameObject* MakeCanvas() {
        GameObject* c = GameObject::Create("Canvas");
        c->AddComponent<Canvas>();
        return c;
    }
    // A 100 x 40 button centred at (x, y) pixels.
    Selectable* MakeButton(GameObject* parent, const char* name, Vector2 at) {
        GameObject* b = GameObject::Create(name);
        b->transform()->SetParent(parent->transform());
        b->transform()->SetPosition({at.x, at.y, 0});
        b->AddComponent<RectTransform>()->sizeDelta = {100, 40};
        b->AddComponent<Image>();
        return b->AddComponent<Selectable>();
    }
};

// The 20 x 10 rectangle is centred on the origin, so corner 0 is (-10, -5) and corner 2,
// diagonally opposite, is (10, 5). Four vertices are shared by two triangles, hence six indices.
TEST_F(CanvasUiTest, GraphicMeshIsAQuadRebuiltOnlyWhenDirty) {
    GameObject* go = GameObject::Create("Img");
    go->AddComponent<RectTransform>()->sizeDelta = {20, 10};
    auto* image = go->AddComponent<Image>();
    image->SetColor({1, 0, 0, 1});
    const VertexHelper& vh = image->mesh();
    ASSERT_EQ(vh.currentVertCount(), 4);
    EXPECT_EQ(vh.currentIndexCount(), 6);
    EXPECT_EQ(vh.vertices()[0].position, Vector3(-10, -5, 0));
    EXPECT_EQ(vh.vertices()[2].position, Vector3(10, 5, 0));
    EXPECT_EQ(vh.vertices()[1].color, (Color32{255, 0, 0, 255}));
    // The count is taken after the first mesh() call, so that first build is not held against the
    // unchanged colour.
    const int rebuilds = image->rebuildCount();
    image->SetColor({1, 0, 0, 1});  // unchanged: nothing to redo
    image->mesh();
    EXPECT_EQ(image->rebuildCount(), rebuilds);
    // The triangle stream of one quad starts and ends on the same corner.
    std::vector<UIVertex> stream;
    // The stream repeats shared corners, so one quad gives six vertices instead of four.
    image->mesh().GetUIVertexStream(stream);
    ASSERT_EQ(stream.size(), 6u);
    EXPECT_EQ(stream.front().position, stream.back().position);
}

TEST_F(CanvasUiTest, ShadowDrawsAShiftedCopyBehind) {
    GameObject* go = GameObject::Create("Label");
    auto* text = go->AddComponent<Text>();
    text->SetText("Hi 好");
    // The string has four characters, but the space makes no quad: 3 x 4 = 12 vertices.
    EXPECT_EQ(text->mesh().currentVertCount(), 12);  // three visible characters
    auto* shadow = go->AddComponent<Shadow>();
    shadow->SetEffectColor({0, 0, 0, 0.5f});
    // The mesh was already built above, so this also shows that adding an effect makes the text
    // rebuild it.
    const VertexHelper& vh = text->mesh();
    // Each copy takes 3 x 6 = 18 vertices. The shadow comes first so that it is drawn behind, and
    // the original text starts at index 18.
    ASSERT_EQ(vh.currentVertCount(), 36);  // 2 x 3 quads as triangle lists
    // No distance was set, so the shift of 1 to the right is the effect's default.
    EXPECT_EQ(vh.vertices()[0].position.x, vh.vertices()[18].position.x + 1.0f);
    EXPECT_EQ(vh.vertices()[0].color.a, 128);  // 0.5 x 255 rounds to even
    EXPECT_EQ(vh.vertices()[18].color, (Color32{255, 255, 255, 255}));
}

// Buttons A and B cover y 80 to 120 and y 280 to 320, so a pointer position hits one of them at
// most. Each input is followed by its own Step() so that every state in between can be seen.
TEST_F(CanvasUiTest, PointerEventsDriveSelectableStates) {
    GameObject* canvas = MakeCanvas();
    Selectable* a = MakeButton(canvas, "A", {100, 100});
    Selectable* b = MakeButton(canvas, "B", {100, 300});
    Input::PointerMove({100, 100});
    Step();
    EXPECT_EQ(EventSystem::hovered(), a->gameObject());
    EXPECT_EQ(a->currentSelectionState(), SelectionState::Highlighted);
    Input::PointerDown({100, 100});
    Step();
    EXPECT_EQ(a->currentSelectionState(), SelectionState::Pressed);
    EXPECT_EQ(EventSystem::currentSelectedGameObject(), a->gameObject());
    Input::PointerUp({100, 100});
    Step();
    // The pointer is still over A after the release, so being selected takes precedence over being
    // hovered.
    EXPECT_EQ(a->currentSelectionState(), SelectionState::Selected);
    Input::PointerMove({100, 300});
    Step();
    EXPECT_FALSE(a->isPointerInside());
    // Hovering B does not move the selection. A keeps it until the press on empty space below.
    EXPECT_EQ(b->currentSelectionState(), SelectionState::Highlighted);
    // Pressing on empty space ends the selection.
    Input::PointerDown({400, 800});
    Step();
    Input::PointerUp({400, 800});
    Step();
    EXPECT_EQ(a->currentSelectionState(), SelectionState::Normal);
    EXPECT_EQ(EventSystem::currentSelectedGameObject(), nullptr);
}

TEST_F(CanvasUiTest, CanvasGroupsGateInteractionAndRaycasts) {
    GameObject* canvas = MakeCanvas();
    GameObject* panel = GameObject::Create("Panel");
    panel->transform()->SetParent(canvas->transform());
    auto* outer = panel->AddComponent<CanvasGroup>();
    Selectable* button = MakeButton(panel, "A", {100, 100});
    EXPECT_TRUE(button->IsInteractable());
    outer->SetInteractable(false);
    // No Step() is needed: the group's change shows in the button's state at once.
    EXPECT_EQ(button->currentSelectionState(), SelectionState::Disabled);
    // A group closer to the button that ignores its parents decides alone.
    auto* inner = button->gameObject()->AddComponent<CanvasGroup>();
    inner->SetIgnoreParentGroups(true);
    EXPECT_TRUE(button->IsInteractable());
    inner->SetInteractable(false);
    EXPECT_FALSE(button->IsInteractable());
    outer->SetAlpha(0.5f);
    inner->SetAlpha(0.5f);
    // With the parent ignored the result is the inner 0.5 alone; multiplying both groups would
    // give 0.25.
    EXPECT_FLOAT_EQ(CanvasGroup::GroupAlpha(button->gameObject()), 0.5f);
    inner->SetBlocksRaycasts(false);
    // The point is the button's centre, so the null result comes from the group's switch and not
    // from a miss.
    EXPECT_EQ(EventSystem::RaycastTop({100, 100}), nullptr);
}

}  // namespace
