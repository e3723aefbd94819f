/*
 * SetUp wipes the engine and the application state and sends log output into `logs`; tests then
 * move time on by calling Step() or StepUntil(), and TearDown wipes the engine again. A fixture
 * that overrides SetUp calls this one first, before it creates objects.
 */
#pragma once
// Test harness: a clean engine per test, fixed-step frames, captured log lines.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"

namespace testing_support {

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::Engine::Instance().Reset();
        platform::Application::ResetState();
        platform::Debug::SetSink([this](platform::LogLevel l, std::string_view m) {
            // The message is only a view, so its text is copied to outlast the call.
            logs.emplace_back(l, std::string(m));
        });
    }
    void TearDown() override {
        platform::Engine::Instance().Reset();
        // The sink captures `this` and must be gone before the fixture is. Clearing it after the
        // reset lets lines logged during the reset still be recorded.
        platform::Debug::SetSink({});
    }
    void Step(int frames = 1, double dt = 1.0 / 40.0) {
        for (int i = 0; i < frames; ++i) platform::Engine::Instance().Step(dt);
    }
    // Steps until pred() holds or maxFrames pass; returns whether it held.
    template <class F>
    bool StepUntil(F pred, int maxFrames = 1000, double dt = 1.0 / 40.0) {
        // The condition is tested before each step, so one that already holds costs no frame. The
        // check after the loop covers the last step.
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            Step(1, dt);
        }
        return pred();
    }
    // An empty `contains` is found in every message, so leaving it out counts all lines of that
    // level.
    int CountLogs(platform::LogLevel level, std::string_view contains = {}) const {
        int n = 0;
        for (auto& [l, m] : logs)
            if (l == level && m.find(contains) != std::string::npos) ++n;
        return n;
    }
    std::vector<std::pair<platform::LogLevel, std::string>> logs;
};

}  // namespace testing_support
