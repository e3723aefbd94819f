/*
 * Ignores the progress passed in and answers full scale for every value.
 */
#include "game/menu/TitleGrading.h"

namespace game {

float TitleGrading::StartAnimation(float) {
    return 1.0f;
}

}  // namespace game
