#pragma once
// Native dialogs on a desktop with a window: alert dialogs become SDL message boxes over the
// game's window. Install once the window exists; without a window (headless, offscreen video)
// the presenter falls back to logging and answering with the first button, as the bridge does
// without it.
namespace QuokilAPIs {

void InstallSdlDialogs();

}  // namespace QuokilAPIs
