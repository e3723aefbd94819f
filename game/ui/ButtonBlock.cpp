/*
 * A press only raises the touch controller's flag for an ongoing touch.
 */
#include "game/ui/ButtonBlock.h"

#include "game/ui/TouchController.h"

namespace game {

void ButtonBlock::Pressed() {
    if (TouchController* touch = TouchController::script) touch->isTouchingAnyWhere = true;
}

}  // namespace game
