// Sprites keep their world-space geometry and cameras their drawing order from frame to
// frame; every change that moves a pixel must still reach the frame, frames after the
// geometry and the order were first kept.
#include "tests/platform/render/RenderTest.h"

#include "platform/core/Engine.h"
#include "platform/render/Material.h"

using namespace platform;
using render_test::Near;

namespace {
const Color kBg{0.1f, 0.2f, 0.3f, 1};
}

class KeptGeometryTest : public render_test::RenderTest {
  protected:
    Color At(const Image& img, float x, float y) { return img.PixelAt(Px(x), Py(y)); }
};

TEST_F(KeptGeometryTest, MovingAnyTransformAboveASpriteMovesItsQuad) {
    MakeCamera(kBg);
    auto* root = GameObject::Create("root");
    root->transform()->SetPosition({0, 2, 0});
    auto* mid = GameObject::Create("mid");
    mid->transform()->SetParent(root->transform(), false);
    SpriteRenderer* sq = MakeSquare({0, 0, 0}, Color::red(), 0.5f);
    sq->transform()->SetParent(mid->transform(), false);
    sq->transform()->SetLocalPosition({1, 0, 0});
    Frame();
    Image img = Frame();  // the second frame draws the kept quad
    ASSERT_TRUE(Near(At(img, 1, 2), Color::red()));

    // the grandparent moves: the quad follows though the sprite's own transform did not change
    root->transform()->SetPosition({-1, 5, 0});
    img = Frame();
    EXPECT_TRUE(Near(At(img, 0, 5), Color::red())) << At(img, 0, 5);
    EXPECT_TRUE(Near(At(img, 1, 2), kBg));
    // the parent turns a quarter: local +x becomes world +y
    mid->transform()->SetLocalEulerAngles({0, 0, 90});
    img = Frame();
    EXPECT_TRUE(Near(At(img, -1, 6), Color::red())) << At(img, -1, 6);
    EXPECT_TRUE(Near(At(img, 0, 5), kBg));
    // the parent scales
    mid->transform()->SetLocalScale({2, 2, 1});
    img = Frame();
    EXPECT_TRUE(Near(At(img, -1, 7), Color::red())) << At(img, -1, 7);
    EXPECT_TRUE(Near(At(img, -1, 6), kBg));
    // out of the chain, keeping its local placement: it stands at (1, 0) in the world
    sq->transform()->SetParent(nullptr, false);
    img = Frame();
    EXPECT_TRUE(Near(At(img, 1, 0.1f), Color::red())) << At(img, 1, 0.1f);
    EXPECT_TRUE(Near(At(img, -1, 7), kBg));
    // back under the scaled, turned parent, again keeping its local values
    sq->transform()->SetParent(mid->transform(), false);
    img = Frame();
    EXPECT_TRUE(Near(At(img, -1, 7), Color::red()));
    // the parent destroyed takes its child along
    Engine::Instance().DestroyImmediate(mid);
    img = Frame();
    EXPECT_TRUE(Near(At(img, -1, 7), kBg));
}

TEST_F(KeptGeometryTest, ChangedColourSpriteFlipAndOrderAreDrawn) {
    MakeCamera(kBg);
    SpriteRenderer* a = MakeSquare({0, 4, 0}, Color::red());
    SpriteRenderer* b = MakeSquare({0, 4, 0}, Color::blue());
    b->sortingOrder = 1;
    Frame();
    Image img = Frame();
    ASSERT_TRUE(Near(At(img, 0, 4), Color::blue()));

    a->sortingOrder = 2;  // the kept order no longer holds
    img = Frame();
    EXPECT_TRUE(Near(At(img, 0, 4), Color::red())) << At(img, 0, 4);
    a->color = Color::green();
    img = Frame();
    EXPECT_TRUE(Near(At(img, 0, 4), Color::green())) << At(img, 0, 4);
    // a sprite of another size and pivot: half a unit wide, its pivot on its left edge
    static auto half = Sprite::Create(Texture::White(), {0, 0, 1, 1}, {0, 0.5f}, 2);
    half->meshType = Sprite::MeshType::FullRect;
    a->sprite = half.get();
    img = Frame();
    EXPECT_TRUE(Near(At(img, 0.25f, 4), Color::green())) << At(img, 0.25f, 4);
    EXPECT_TRUE(Near(At(img, -0.25f, 4), Color::blue())) << At(img, -0.25f, 4);
    a->flipX = true;  // mirrored about the pivot: now left of it
    img = Frame();
    EXPECT_TRUE(Near(At(img, -0.25f, 4), Color::green())) << At(img, -0.25f, 4);
    EXPECT_TRUE(Near(At(img, 0.25f, 4), Color::blue())) << At(img, 0.25f, 4);
    // the sprite's own rectangle edited in place: twice as wide
    half->rect.width = 2;
    img = Frame();
    EXPECT_TRUE(Near(At(img, -0.75f, 4), Color::green())) << At(img, -0.75f, 4);
    // faded out, then back: dropped from the order and taken in again
    a->color.a = 0;
    img = Frame();
    EXPECT_TRUE(Near(At(img, -0.25f, 4), Color::blue()));
    a->color.a = 1;
    img = Frame();
    EXPECT_TRUE(Near(At(img, -0.25f, 4), Color::green()));
    // a renderer disabled and a new one on top, in the same frame
    a->SetEnabled(false);
    MakeSquare({0, 4, 0}, Color::white())->sortingOrder = 3;
    img = Frame();
    EXPECT_TRUE(Near(At(img, 0, 4), Color::white())) << At(img, 0, 4);
    EXPECT_TRUE(Near(At(img, -0.75f, 4), kBg));
}

// Three sprites side by side in one batch: a change of size in the middle one is written again
// from there on, a change of colour before it is written in place, and a material's colour
// (multiplied into the vertices as they go to the device) follows the material every frame.
TEST_F(KeptGeometryTest, ChangesBeforeAtAndAfterABreakInTheKeptGeometryAreDrawn) {
    MakeCamera(kBg);
    SpriteRenderer* a = MakeSquare({-1, 4, 0}, Color::red());
    SpriteRenderer* b = MakeSquare({0, 4, 0}, Color::green());
    SpriteRenderer* c = MakeSquare({1, 4, 0}, Color::blue());
    Frame();
    Image img = Frame();
    ASSERT_TRUE(Near(At(img, -1, 4), Color::red()) && Near(At(img, 0, 4), Color::green()) &&
                Near(At(img, 1, 4), Color::blue()));

    a->color = Color::white();             // in place
    b->drawMode = SpriteDrawMode::Sliced;  // more vertices: written again from here
    b->size = {0.5f, 0.5f};
    c->color = Color::red();  // after the break
    img = Frame();
    EXPECT_TRUE(Near(At(img, -1, 4), Color::white())) << At(img, -1, 4);
    EXPECT_TRUE(Near(At(img, 0, 4), Color::green())) << At(img, 0, 4);
    EXPECT_TRUE(Near(At(img, 0.4f, 4), kBg)) << At(img, 0.4f, 4);
    EXPECT_TRUE(Near(At(img, 1, 4), Color::red())) << At(img, 1, 4);

    // a tinted shared material on two of them: its colour is drawn, and follows the material
    auto tint = Material::Create("Sprites/Default");
    tint->SetColor("_Color", Color::green());
    a->SetSharedMaterial(tint);
    c->SetSharedMaterial(tint);
    c->color = Color::white();
    img = Frame();
    EXPECT_TRUE(Near(At(img, -1, 4), Color::green())) << At(img, -1, 4);
    EXPECT_TRUE(Near(At(img, 1, 4), Color::green())) << At(img, 1, 4);
    Frame();
    tint->SetColor("_Color", Color::red());
    img = Frame();
    EXPECT_TRUE(Near(At(img, -1, 4), Color::red())) << At(img, -1, 4);
    EXPECT_TRUE(Near(At(img, 1, 4), Color::red())) << At(img, 1, 4);
    EXPECT_TRUE(Near(At(img, 0, 4), Color::green())) << At(img, 0, 4);
}
