/*
 * Formats printf-style text and writes it to standard error behind its level's name, dropping
 * lines more verbose than the current level. The macro-made entry points wrap their variable
 * arguments and hand them to write, which filters, formats and prints.
 */
#include "Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {
std::atomic<int> gLevel{Log::kInfo};
std::mutex gWriteLock;  // one line at a time: tests run servers on several threads of one process
// Indexed by Level, for parseLevel as for write, so the order must follow the enum.
const char* const kLevelNames[] = {"error", "warn", "info", "debug"};
}  // namespace

void Log::setLevel(Level level) { gLevel = level; }
Log::Level Log::level() { return static_cast<Level>(gLevel.load()); }

bool Log::parseLevel(const std::string& name, Level& out) {
    for (int i = kError; i <= kDebug; ++i) {
        if (name == kLevelNames[i]) {
            out = static_cast<Level>(i);
            return true;
        }
    }
    return false;
}

void Log::write(Level level, const char* fmt, va_list args) {
    if (level > gLevel.load()) return;
    char line[1024];
    // Cuts longer text to 1023 characters plus the terminator. Formatting comes before the lock,
    // which then covers only the output.
    vsnprintf(line, sizeof line, fmt, args);
    std::lock_guard<std::mutex> hold(gWriteLock);
    fprintf(stderr, "[%s] %s\n", kLevelNames[level], line);
}

#define SNAKE_LOG_AT(name, lvl)              \
    void Log::name(const char* fmt, ...) {   \
        va_list args;                        \
        va_start(args, fmt);                 \
        write(lvl, fmt, args);               \
        va_end(args);                        \
    }
SNAKE_LOG_AT(error, kError)
SNAKE_LOG_AT(warn, kWarn)
SNAKE_LOG_AT(info, kInfo)
SNAKE_LOG_AT(debug, kDebug)
#undef SNAKE_LOG_AT
