#pragma once
// An authored float that designers share between objects.
namespace QuokilGames {

struct FloatVariable {
    float Value = 0.0f;
};

}  // namespace QuokilGames
