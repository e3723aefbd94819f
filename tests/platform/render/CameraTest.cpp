// Conversions between screen, viewport and world points for both projections.
#include "tests/platform/render/RenderTest.h"

using namespace platform;

class CameraTest : public render_test::RenderTest {};

TEST_F(CameraTest, OrthographicConversionsMatchThePlayfield) {
    Camera* cam = MakeCamera();
    // the playfield spans x -2.25..2.25 and y 0..8 on a 9:16 screen
    Vector3 bl = cam->ScreenToWorldPoint({0, 0, 10});
    // The far corner of the 90x160 screen; the z of 10 is the distance from the camera, not a
    // world z.
    Vector3 tr = cam->ScreenToWorldPoint({90, 160, 10});
    EXPECT_NEAR(bl.x, -2.25f, 1e-4);
    EXPECT_NEAR(bl.y, 0, 1e-4);
    EXPECT_NEAR(tr.x, 2.25f, 1e-4);
    EXPECT_NEAR(tr.y, 8, 1e-4);
    EXPECT_NEAR(cam->aspect(), 90.0f / 160.0f, 1e-6);
    // Pixels divided by the screen size: 45 / 90 and 40 / 160.
    Vector3 v = cam->ScreenToViewportPoint({45, 40, 0});
    EXPECT_NEAR(v.x, 0.5f, 1e-6);
    EXPECT_NEAR(v.y, 0.25f, 1e-6);
    // The 160 pixels span 8 units, so a unit is 20 pixels: x is (1 + 2.25) * 20 = 65 and y is 2 *
    // 20 = 40.
    Vector3 s = cam->WorldToScreenPoint({1, 2, 3});
    EXPECT_NEAR(s.x, 65, 1e-3);
    EXPECT_NEAR(s.y, 40, 1e-3);
    EXPECT_NEAR(s.z, 13, 1e-3);  // distance in front of the camera
    // The z from the forward conversion must be passed back in, since it alone restores the world
    // z: 13 in front of a camera at z -10 is 3.
    Vector3 back = cam->ScreenToWorldPoint(s);
    EXPECT_NEAR(back.x, 1, 1e-4);
    EXPECT_NEAR(back.y, 2, 1e-4);
    EXPECT_NEAR(back.z, 3, 1e-4);
    Vector3 w = cam->ViewportToWorldPoint({0.5f, 0.5f, 10});
    EXPECT_NEAR(w.y, 4, 1e-5);
    // Orthographic rays all run along the view direction, so the pixel sets the origin and not the
    // direction.
    Ray r = cam->ScreenPointToRay({65, 40, 0});
    EXPECT_NEAR(r.direction.z, 1, 1e-5);
    EXPECT_NEAR(r.origin.x, 1, 1e-4);
    EXPECT_NEAR(r.origin.y, 2, 1e-4);
}

TEST_F(CameraTest, PerspectiveRoundTripsAndRaysPassThroughThePoint) {
    Camera* cam = MakeCamera();
    cam->orthographic = false;
    cam->fieldOfView = 60;
    // Pitch and yaw together make the conversions depend on the camera's full rotation.
    cam->transform()->SetEulerAngles({10, 20, 0});
    for (Vector3 p : {Vector3{0, 4, 0}, Vector3{1, 3, 5}, Vector3{-2, 6, 2}}) {
        Vector3 s = cam->WorldToScreenPoint(p);
        Vector3 back = cam->ScreenToWorldPoint(s);
        EXPECT_NEAR(back.x, p.x, 1e-3);
        EXPECT_NEAR(back.y, p.y, 1e-3);
        EXPECT_NEAR(back.z, p.z, 1e-3);
        Ray r = cam->ScreenPointToRay(s);
        // Two unit vectors have a dot product of 1 only when they point the same way, so the ray
        // must pass through the point wherever along the line it starts.
        Vector3 toP = (p - r.origin).normalized();
        EXPECT_NEAR(Vector3::Dot(toP, r.direction), 1, 1e-4);
    }
    // at the view's centre, the top edge is tan(30 deg) x distance above the axis
    cam->transform()->SetEulerAngles({0, 0, 0});
    // The field of view is vertical, so half of it is 30 degrees: 0.577 * 10 puts the top edge
    // 5.77 above the camera's y of 4.
    Vector3 top = cam->ViewportToWorldPoint({0.5f, 1, 10});
    EXPECT_NEAR(top.y - 4, std::tan(30 * Mathf::Deg2Rad) * 10, 1e-3);
}

TEST_F(CameraTest, MainIsTheEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    // A camera without the main tag must not be picked, even as the only one in the scene.
    auto* other = GameObject::Create("other")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* cam = MakeCamera();
    EXPECT_EQ(Camera::main(), cam);
    cam->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    // The component is enabled again first, so that the inactive object alone accounts for the
    // null below.
    cam->SetEnabled(true);
    cam->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    // The camera on the inactive object is left out of the list as well, leaving the untagged one.
    EXPECT_EQ(Camera::allCameras().size(), 1u);
    EXPECT_EQ(Camera::allCameras()[0], other);
}

TEST_F(CameraTest, PerspectiveCameraDrawsWhereItsConversionsSay) {
    Camera* cam = MakeCamera({0.1f, 0.2f, 0.3f, 1});
    cam->orthographic = false;
    cam->fieldOfView = 60;
    MakeSquare({1, 4, 0}, Color::red());      // 10 units in front: 1 unit is about 13.9 px
    MakeSquare({-1, 4, 10}, Color::green());  // twice as far: half the size
    Image img = Frame();
    Vector3 r = cam->WorldToScreenPoint({1, 4, 0});
    Vector3 g = cam->WorldToScreenPoint({-1, 4, 10});
    EXPECT_TRUE(render_test::Near(img.PixelAt(int(r.x), int(r.y)), Color::red()));
    EXPECT_TRUE(render_test::Near(img.PixelAt(int(g.x), int(g.y)), Color::green()));
    // Half the screen's height in pixels over half the view's height at distance 10: 80 / 5.77 =
    // 13.86 pixels per unit.
    float unitPx = 80 / (std::tan(30 * Mathf::Deg2Rad) * 10);
    // The red square reaches 0.5 units from its centre, so 0.4 lies inside the edge and 0.6
    // outside.
    EXPECT_TRUE(render_test::Near(img.PixelAt(int(r.x + unitPx * 0.4f), int(r.y)), Color::red()));
    EXPECT_FALSE(render_test::Near(img.PixelAt(int(r.x + unitPx * 0.6f), int(r.y)), Color::red()));
    // At distance 20 the green square's half width shrinks to 0.25 of unitPx, about 3.5 pixels, so
    // 0.2 (2.8) is inside and 0.3 (4.2) outside.
    EXPECT_TRUE(render_test::Near(img.PixelAt(int(g.x + unitPx * 0.2f), int(g.y)), Color::green()));
    EXPECT_FALSE(
        render_test::Near(img.PixelAt(int(g.x + unitPx * 0.3f), int(g.y)), Color::green()));
}
