#pragma once
// The page around the game in the browser build: the browser's animation frames run the
// frame loop, the loading overlay asks for the first tap (browsers start sound only after
// a gesture), and the saved-progress folder is copied to the browser's persistent storage
// after each write. Every function is a no-op in the desktop build.
#include <functional>
#include <string>

namespace platform::web {

// Calls frame() until it returns false. In the browser each call is one animation frame and
// this never returns: the page keeps running the game, and the caller's locals stay alive.
void RunFrames(const std::function<bool()>& frame);
// Shows the overlay text that asks for the first tap, in the player's language.
void ShowTapToStart(const std::string& text, const std::string& storageBlockedText);
// Copies the folder's changes to persistent storage when a file in it changed since last time.
void SyncSavedProgress(const std::string& folder);
// The folder the page mounted on persistent storage, empty on the desktop.
std::string SavedProgressFolder();

}  // namespace platform::web
