/*
 * Sends log lines to an installed sink or, without one, to stderr with a level tag.
 */
#include "platform/core/Debug.h"

#include <cstdio>

namespace platform {

namespace {
Debug::Sink& CurrentSink() {
    static Debug::Sink sink;
    return sink;
}
LogLevel gMinimum = LogLevel::Info;
}  // namespace

void Debug::Log(std::string_view m) {
    Write(LogLevel::Info, m);
}
void Debug::LogWarning(std::string_view m) {
    Write(LogLevel::Warning, m);
}
void Debug::LogError(std::string_view m) {
    Write(LogLevel::Error, m);
}

void Debug::Write(LogLevel level, std::string_view m) {
    // The minimum level applies to stderr only; a sink receives lines of each level.
    if (auto& sink = CurrentSink()) {
        sink(level, m);
        return;
    }
    if (level < gMinimum) return;
    const char* tag =
        level == LogLevel::Info ? "info" : (level == LogLevel::Warning ? "warning" : "error");
    // A string_view need not end in a null character, so its length is passed as the precision.
    std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(m.size()), m.data());
}

Debug::Sink Debug::SetSink(Sink sink) {
    Sink old = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return old;
}

void Debug::SetMinimumLevel(LogLevel level) {
    gMinimum = level;
}

}  // namespace platform
