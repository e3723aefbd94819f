#pragma once
// An authored int that designers share between objects.
namespace QuokilGames {

struct IntVariable {
    int value = 0;
};

}  // namespace QuokilGames
