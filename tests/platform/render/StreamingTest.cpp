// The device's geometry streams through reused buffers, and a frame drawn below the window's
// size is scaled up only when read: each frame must still show its own geometry, never a
// stretch left from an earlier pass, across growth and wrap-arounds of the buffers.
#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/render/RenderTest.h"

using namespace platform;
using namespace render_test;

namespace {

class StreamingTest : public RenderTest {};

Color ColourOf(int frame, int camera) {
    return Color((frame * 3 + camera) % 5 / 4.0f, (frame + camera) % 3 / 2.0f, camera / 2.0f, 1.0f);
}

}  // namespace

TEST_F(StreamingTest, EveryPassDrawsItsOwnGeometryWhileTheBuffersGrowAndWrap) {
    // Three cameras side by side, each a pass of its own with its own layer of squares.
    constexpr int kCameras = 3;
    std::vector<std::vector<SpriteRenderer*>> squares(kCameras);
    for (int c = 0; c < kCameras; ++c) {
        Camera* cam = MakeCamera(Color::black(), c == 0 ? "Main Camera" : "Side Camera");
        cam->rect = Rect(c / 3.0f, 0, 1 / 3.0f, 1);
        cam->depth = static_cast<float>(c);
        cam->cullingMask = 1u << (8 + c);
    }
    // The number of squares a pass draws rises and falls, so the buffers grow, and many
    // frames fill them past their end.
    const int counts[] = {1, 2, 40, 3, 1, 200, 7, 1, 1, 60, 2, 5, 300, 1, 9, 4, 1, 2, 120, 3};
    for (int frame = 0; frame < 60; ++frame) {
        const int n = counts[frame % 20] + (frame * 7) % 11;
        for (int c = 0; c < kCameras; ++c) {
            auto& mine = squares[static_cast<size_t>(c)];
            while (static_cast<int>(mine.size()) < n)
                mine.push_back(MakeSquare({0, 4, 0}, Color::white(), 1.0f, 8 + c));
            for (size_t i = 0; i < mine.size(); ++i) {
                mine[i]->gameObject()->SetActive(static_cast<int>(i) < n);
                mine[i]->color = ColourOf(frame, c);
            }
        }
        Image img = Frame();
        ASSERT_EQ(img.width, kW);
        for (int c = 0; c < kCameras; ++c) {
            const Color got = img.PixelAt(kW * c / 3 + kW / 6, kH / 2);
            EXPECT_TRUE(Near(got, ColourOf(frame, c)))
                << "frame " << frame << ", camera " << c << ": " << got.r << " " << got.g << " "
                << got.b;
        }
    }
}

TEST_F(StreamingTest, AFrameDrawnBelowTheWindowsSizeIsReadAtTheWindowsSize) {
    MakeCamera(Color(0, 0, 1, 1));
    MakeSquare({0, 4, 0}, Color(1, 0, 0, 1), 2.0f);
    for (float scale : {0.5f, 0.75f, 1.0f, 0.5f}) {
        RenderSettings::resolutionScale = scale;
        Image img = Frame();
        ASSERT_EQ(img.width, kW) << scale;
        ASSERT_EQ(img.height, kH) << scale;
        // The square (two units, 40 px) in the middle, the background at the corners.
        EXPECT_TRUE(Near(img.PixelAt(kW / 2, kH / 2), Color(1, 0, 0, 1))) << scale;
        EXPECT_TRUE(Near(img.PixelAt(2, 2), Color(0, 0, 1, 1))) << scale;
        EXPECT_TRUE(Near(img.PixelAt(kW / 2, kH / 2 + 25), Color(0, 0, 1, 1))) << scale;
    }
}
