#pragma once
// The library's hook into the engine's frame: it learns about engine resets (between tests,
// at exit), so process-wide state of the library starts fresh with a fresh engine.
#include <functional>
#include <vector>

#include "platform/core/Engine.h"

namespace QuokilGames {

class UtilitySystem : public platform::EngineSystem {
  public:
    // Registers the system with the engine once.
    static void Ensure();
    // Registers the system and, when the engine has been reset since the library's state was
    // last used, starts that state afresh. Entry points of the library call it first.
    static void Sync();
    // True after an engine reset, until the fresh engine has run a frame.
    static bool FreshEngineSinceReset();
    // `fn` runs once the engine has been reset, before the next use of the library.
    static void OnReset(std::function<void()> fn);

    void OnBeginFrame() override;
    void OnShutdown() override;

  private:
    static void RunResetActions();
    static inline bool resetPending_ = false;
};

}  // namespace QuokilGames
