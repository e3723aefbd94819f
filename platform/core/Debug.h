#pragma once
// The engine's log: information, warning and error lines on stderr. Tests and tools can
// install a sink to capture lines instead.
#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class LogLevel { Info, Warning, Error };

class Debug {
  public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // Replaces the output; an empty sink restores stderr. Returns the previous sink.
    static Sink SetSink(Sink sink);
    // Lines below this level are dropped (the headless runner keeps Info off by default).
    static void SetMinimumLevel(LogLevel level);
};

}  // namespace platform
