#pragma once
#include <string>

#include "app/Options.h"

namespace app {
// Runs the game until it quits or the frame budget is spent. Returns the exit code.
int Run(const Options& options, const std::string& exePath);
}  // namespace app
