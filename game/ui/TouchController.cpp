#include "game/ui/TouchController.h"

#include "game/title/TitleCam.h"
#include "game/ui/UIManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"

namespace game {

using namespace platform;

namespace {
Vector2 Pointer() {
    Vector3 p = Input::mousePosition();
    return {p.x, p.y};
}
}  // namespace

void TouchController::Awake() {
    script = this;
}

void TouchController::OnDestroy() {
    if (script == this) script = nullptr;
}

void TouchController::Start() {
    StartCoroutine("Touch", Touch());
}

void TouchController::Update() {
    isTouching = Input::GetMouseButton(0);
}

Routine TouchController::Touch() {
    for (;;) {
        // Idle until a press. The button flag is cleared here rather than on the press frame:
        // a button block that takes the press sets it in that same frame, before this resumes.
        isTouchingAnyWhere = false;
        while (!isTouching) co_await NextFrame();
        startPos = Pointer();
        if (tapInPar) {
            tapInPar->transform()->SetPosition(projectPoint);
            tapInPar->Play();
        }
        // Held.
        while (isTouching) {
            currentPos = Pointer();
            lastDelta = currentPos - startPos;
            if (Camera* cam = Camera::main())
                projectPoint = cam->ScreenToWorldPoint({currentPos.x, currentPos.y, 1.0f});
            if (tapInPar) tapInPar->transform()->SetPosition(projectPoint);
            co_await NextFrame();
        }
        // Released.
        lastDelta = Pointer() - startPos;
        if (tapOutPar) {
            tapOutPar->transform()->SetPosition(projectPoint);
            tapOutPar->Play();
        }
        if (lastDelta.magnitude() < 10.0f && !isTouchingAnyWhere) {
            if (TitleCam* cam = TitleCam::instance) cam->Tap();
            if (UIManager::currentLayer == 1) UIManager::SwitchUI(0);
        }
        startPos = currentPos = lastDelta = {};
        co_await NextFrame();
    }
}

}  // namespace game
