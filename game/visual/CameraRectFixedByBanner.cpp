/*
 * Computes one viewport box from the screen size, shares it through the static rect and writes it
 * to the camera on the same object at Start and after every frame's updates.
 */
#include "game/visual/CameraRectFixedByBanner.h"

#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Stats.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/store/PlayerPrefs.h"

namespace game {

using namespace platform;

Rect CameraRectFixedByBanner::FittedRect(int width, int height) {
    if (width <= 0 || height <= 0) return {0, 0, 1, 1};
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    if (aspect > kWidest) {
        // At 1920x1080 the aspect is 1.778, so w is 0.75 / 1.778 = 0.422 and each side bar takes
        // 0.289 of the width.
        const float w = kWidest / aspect;
        return {(1.0f - w) * 0.5f, 0, w, 1};
    }
    if (aspect < kNarrowest) {
        const float h = aspect / kNarrowest;
        return {0, (1.0f - h) * 0.5f, 1, h};
    }
    return {0, 0, 1, 1};
}

void CameraRectFixedByBanner::SetRect(int) {
    rect = FittedRect(Screen::width, Screen::height);
}

void CameraRectFixedByBanner::Start() {
    SetRect(0);
    if (Camera* cam = camera()) cam->rect = rect;
}

void CameraRectFixedByBanner::LateUpdate() {
    const Rect fitted = FittedRect(Screen::width, Screen::height);
    if (fitted.x != rect.x || fitted.y != rect.y || fitted.width != rect.width ||
        fitted.height != rect.height)
        rect = fitted;
    // Written even when rect did not change, since another instance may already have updated the
    // shared value.
    if (Camera* cam = camera()) cam->rect = rect;
}

Camera* CameraRectFixedByBanner::camera() {
    if (!camera_) camera_ = GetComponent<Camera>();
    return camera_.get();
}

}  // namespace game
