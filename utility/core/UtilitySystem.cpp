#include "utility/core/UtilitySystem.h"

#include "utility/core/CoroutineManager.h"

namespace QuokilGames {

namespace {
std::vector<std::function<void()>>& ResetActions() {
    static std::vector<std::function<void()>> actions;
    return actions;
}
}  // namespace

void UtilitySystem::Ensure() {
    static UtilitySystem system;
    static bool added = false;
    if (!added) {
        platform::Engine::Instance().AddSystem(&system);
        added = true;
    }
}

void UtilitySystem::Sync() {
    Ensure();
    if (FreshEngineSinceReset()) RunResetActions();
}

bool UtilitySystem::FreshEngineSinceReset() {
    // During the reset itself the engine still reports the frame it had reached; a fresh
    // engine starts again at frame 0.
    return resetPending_ && platform::Engine::Instance().frame() == 0;
}

void UtilitySystem::OnReset(std::function<void()> fn) {
    ResetActions().push_back(std::move(fn));
}

void UtilitySystem::RunResetActions() {
    resetPending_ = false;
    CoroutineManager::applicationIsQuitting = false;
    for (auto& fn : ResetActions()) fn();
}

void UtilitySystem::OnBeginFrame() {
    if (resetPending_) RunResetActions();
}

void UtilitySystem::OnShutdown() {
    resetPending_ = true;
}

}  // namespace QuokilGames
