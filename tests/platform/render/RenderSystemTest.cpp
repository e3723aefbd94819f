// Starting and stopping the renderer: the null backend of --no-render and the figures a run
// reports. These restart the shared offscreen context, so they run in their own suite.
#include "tests/platform/render/RenderTest.h"

#include "platform/core/Stats.h"
#include "tests/support/TempFolder.h"

using namespace platform;

// Each test stops the shared renderer, starts it again with its own RenderConfig and judges the
// outcome by return values, logged errors and collected figures. Every test therefore leaves the
// shared context replaced or stopped, and TearDown has to rebuild it.
class RenderSystemTest : public render_test::RenderTest {
  protected:
    // StartOffscreen stops whatever the test left running and sets started_ again, which the next
    // SetUp asserts.
    void TearDown() override {
        RenderTest::TearDown();
        // back to the offscreen context the other suites use
        StartOffscreen();
    }
};

TEST_F(RenderSystemTest, NullBackendDrawsNothingButKeepsTheFigures) {
    RenderSystem::Stop();
    RenderConfig c;
    c.noRender = true;
    c.width = 1080;
    c.height = 1920;
    ASSERT_TRUE(RenderSystem::Start(c));
    // Start publishes the configured size even without drawing; SetUp puts Screen back to 90x160
    // for the next test.
    EXPECT_EQ(Screen::width, 1080);
    MakeCamera();
    // The squares sit at y 1.0 to 5.5, inside the camera's 0..8, and share sprite and material, so
    // they batch into one call.
    for (int i = 0; i < 10; ++i) MakeSquare({0, 1.0f + i * 0.5f, 0}, Color::white());
    Step(3);
    EXPECT_EQ(RenderSystem::lastDrawCalls(), 1);
    Image img;
    EXPECT_FALSE(RenderSystem::ReadFrame(img));
    EXPECT_FALSE(RenderSystem::Screenshot(test_support::ProcessTempDir() + "never.png"));
    // The count spans both failed calls above, so just one may log this text.
    EXPECT_EQ(CountLogs(LogLevel::Error, "no frame"), 1);
    auto stats = Stats::Collect();
    EXPECT_EQ(stats["draw_calls_max"], 1);
    EXPECT_TRUE(stats["render_ms_per_frame"].contains("p50"));
    EXPECT_TRUE(stats["render_ms_per_frame"].contains("p99"));
    EXPECT_EQ(stats["render_backend"], "null");
}

TEST_F(RenderSystemTest, WithoutAKeptFrameAScreenshotFailsClearly) {
    RenderSystem::Stop();
    RenderConfig c;
    c.headless = true;
    c.width = render_test::kW;
    c.height = render_test::kH;
    c.keepLastFrame = false;
    ASSERT_TRUE(RenderSystem::Start(c));
    MakeCamera();
    Step(1);
    EXPECT_FALSE(RenderSystem::Screenshot(test_support::ProcessTempDir() + "never.png"));
    EXPECT_EQ(CountLogs(LogLevel::Error, "screenshot"), 1);
}

TEST_F(RenderSystemTest, BadWindowSizeIsRefused) {
    RenderSystem::Stop();
    RenderConfig c;
    c.headless = true;
    c.width = 0;
    EXPECT_FALSE(RenderSystem::Start(c));
    EXPECT_EQ(CountLogs(LogLevel::Error, "window size"), 1);
    EXPECT_FALSE(RenderSystem::running());
}
