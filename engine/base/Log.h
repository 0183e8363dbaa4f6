// The engine's one log sink. Game and engine lines are printf-style and carry no level, as the game writes
// them; only the platform bridge's lines carry a level and a tag, like a phone's system log. Every line goes
// to standard error unless a test has installed a capture.
#pragma once

#include <functional>
#include <string>

namespace engine {

struct LogLine {
    enum class Level { None, Info, Error };
    Level level = Level::None;
    std::string tag;   // empty for plain lines
    std::string text;  // the formatted text without its trailing newline
};

// Receives every line; called under the sink's lock, possibly from a worker thread.
using LogSink = std::function<void(const LogLine&)>;

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logInfo(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logError(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Replaces the standard-error sink; an empty function restores it.
void setLogSink(LogSink sink);

// How a line reads on standard error: the plain text, or "I/tag: text" and "E/tag: text".
std::string formatLogLine(const LogLine& line);

}  // namespace engine
