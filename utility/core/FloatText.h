#pragma once
// The shortest decimal text that reads back as the same float ("60", "59.5", "0.1").
#include <charconv>
#include <string>

namespace QuokilGames {

inline std::string FloatText(float value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace QuokilGames
