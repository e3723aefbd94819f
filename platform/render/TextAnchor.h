#pragma once
// Where a block of text sits on its origin (a world text mesh) or in its rectangle (a canvas
// text): rows upper, middle, lower, columns left, centre, right, in that order, so that
// `value % 3` is the column and `value / 3` the row.
namespace platform {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

}  // namespace platform
