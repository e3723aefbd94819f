#pragma once
// The page around the game in the browser build: the frame loop yields to the browser's
// animation frame, the loading overlay asks for the first tap (browsers start sound only after
// a gesture), and the saved-progress folder is copied to the browser's persistent storage
// after each write. Every function is a no-op in the desktop build.
#include <string>

namespace platform::web {

// Waits for the browser's next animation frame (returns at once on the desktop).
void WaitForAnimationFrame();
// Shows the overlay text that asks for the first tap, in the player's language.
void ShowTapToStart(const std::string& text, const std::string& storageBlockedText);
// Copies the folder's changes to persistent storage when a file in it changed since last time.
void SyncSavedProgress(const std::string& folder);
// The folder the page mounted on persistent storage, empty on the desktop.
std::string SavedProgressFolder();

}  // namespace platform::web
