// The server's log: printf-style lines on standard error, each with its level, filtered by --log-level.
// Credentials and tickets are never passed to it; a line names accounts by id only.
#pragma once

#include <cstdarg>
#include <string>

class Log {
public:
    enum Level { kError = 0, kWarn = 1, kInfo = 2, kDebug = 3 };

    static void setLevel(Level level);
    static Level level();
    // "error", "warn", "info" or "debug"; false (level unchanged) for anything else.
    static bool parseLevel(const std::string& name, Level& out);

    static void error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    static void warn(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    static void info(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    static void debug(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

private:
    static void write(Level level, const char* fmt, va_list args);
};
