#pragma once
// Canvas: the root of a UI tree. An overlay canvas places its elements in screen pixels (the
// pointer hits them directly); a world canvas places them in world units seen by a camera.
#include "platform/ui/UIBehaviour.h"

namespace platform::ui {

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

class Canvas : public UIBehaviour {
  public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;  // higher canvases are drawn and hit on top
};

}  // namespace platform::ui
