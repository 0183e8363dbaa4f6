/*
 * Turns printf-style calls into LogLine values and passes them to one sink. The three log
 * functions differ in level and tag; each formats its text before emit() takes the lock, then
 * emit() calls the installed sink or writes to standard error. The mutex and the sink are
 * function-local statics, so they exist by the time of the first call, even during static
 * initialisation.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {

std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

LogSink& installedSink() {
    static LogSink sink;
    return sink;
}

std::string formatArgs(const char* format, va_list args) {
    char small[512];
    va_list copy;
    // vsnprintf uses up the list it is given, so the first pass works on a copy and leaves args
    // for the second pass of a long line.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    std::string text;
    if (static_cast<size_t>(n) < sizeof small) {
        text.assign(small, static_cast<size_t>(n));
    } else {
        // One extra byte makes room for the terminator that vsnprintf writes; the next resize
        // drops it.
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(&text[0], text.size(), format, args);
        text.resize(static_cast<size_t>(n));
    }
    // Callers write lines with and without "\n"; the sink owns line endings.
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// The lock is held while the sink runs, so lines never interleave, but a sink must not log or call
// setLogSink() itself: the mutex is not recursive.
void emit(LogLine line) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    LogSink& sink = installedSink();
    if (sink) {
        sink(line);
        return;
    }
    std::string out = formatLogLine(line);
    out.push_back('\n');
    std::fwrite(out.data(), 1, out.size(), stderr);
}

}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogLine line{LogLine::Level::None, std::string(), formatArgs(format, args)};
    va_end(args);
    emit(std::move(line));
}

void logInfo(const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogLine line{LogLine::Level::Info, tag ? tag : "", formatArgs(format, args)};
    va_end(args);
    emit(std::move(line));
}

void logError(const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogLine line{LogLine::Level::Error, tag ? tag : "", formatArgs(format, args)};
    va_end(args);
    emit(std::move(line));
}

void setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    installedSink() = std::move(sink);
}

std::string formatLogLine(const LogLine& line) {
    switch (line.level) {
    case LogLine::Level::Info: return "I/" + line.tag + ": " + line.text;
    case LogLine::Level::Error: return "E/" + line.tag + ": " + line.text;
    case LogLine::Level::None: break;
    }
    return line.text;
}

}  // namespace engine
