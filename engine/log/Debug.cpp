/*
 * Hands log messages to a shared list of sinks. The Debug logging calls funnel into Debug::Write,
 * which counts errors, drops what is below the minimum level and passes the rest to the sinks on
 * the calling thread. List, threshold and error count share one process-wide state, the list under
 * a mutex and the other two as atomics. The sinks here lock for themselves, because Write may run
 * on several threads at once.
 */
#include "engine/log/Debug.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include <fmt/color.h>
#include <fmt/core.h>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    // Debug messages are dropped until SetMinLevel lowers this.
    std::atomic<LogLevel> minLevel{LogLevel::Info};
    std::atomic<std::size_t> errors{0};
};

LogState& State() {
    // Built on first use, so static initialisers in other files can already log.
    static LogState state;
    return state;
}

} // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    case LogLevel::Exception: return "exception";
    case LogLevel::Off: return "off";
    }
    return "?";
}

// Matches the exact lowercase names plus the alias "warn"; "exception" is not accepted as a
// threshold. On failure `out` keeps its old value.
bool ParseLogLevel(std::string_view text, LogLevel& out) {
    for (LogLevel l : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error, LogLevel::Off}) {
        if (text == LogLevelName(l)) {
            out = l;
            return true;
        }
    }
    if (text == "warn") {
        out = LogLevel::Warning;
        return true;
    }
    return false;
}

void Debug::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    // Counted before the threshold test, so ErrorCount() includes errors that the sinks never see.
    if (level >= LogLevel::Error) s.errors.fetch_add(1, std::memory_order_relaxed);
    if (level < s.minLevel.load(std::memory_order_relaxed)) return;
    // The record owns a copy of the text, so a sink may keep it after the caller's buffer is gone.
    LogRecord record{level, std::string(text)};
    // Copy the sink list so a sink may log or remove itself without deadlocking.
    std::vector<std::shared_ptr<LogSink>> sinks;
    {
        std::lock_guard lock(s.mutex);
        sinks = s.sinks;
    }
    // The copied pointers keep a sink alive if another thread removes it during this loop; it may
    // then still receive this record after RemoveSink has returned.
    for (auto& sink : sinks) sink->Write(record);
}

void Debug::LogDebug(std::string_view text) { Write(LogLevel::Debug, text); }
void Debug::Log(std::string_view text) { Write(LogLevel::Info, text); }
void Debug::LogWarning(std::string_view text) { Write(LogLevel::Warning, text); }
void Debug::LogError(std::string_view text) { Write(LogLevel::Error, text); }
void Debug::LogException(std::string_view text) { Write(LogLevel::Exception, text); }
void Debug::LogException(const std::exception& e) { Write(LogLevel::Exception, e.what()); }

void Debug::AddSink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(State().mutex);
    State().sinks.push_back(std::move(sink));
}

// Compares by pointer and removes every entry of the sink, so one added twice goes in a single
// call. An unknown sink changes nothing.
void Debug::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    std::lock_guard lock(State().mutex);
    auto& sinks = State().sinks;
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void Debug::ClearSinks() {
    std::lock_guard lock(State().mutex);
    State().sinks.clear();
}

void Debug::SetMinLevel(LogLevel level) { State().minLevel = level; }
LogLevel Debug::MinLevel() { return State().minLevel; }
std::size_t Debug::ErrorCount() { return State().errors; }
void Debug::ResetErrorCount() { State().errors = 0; }

ConsoleSink::ConsoleSink(bool colour) : colour_(colour) {}

void ConsoleSink::Write(const LogRecord& record) {
    std::lock_guard lock(mutex_);
    std::FILE* out = record.level >= LogLevel::Warning ? stderr : stdout;
    if (!colour_) {
        // Info text is printed bare; other levels get a tag, as in "[warning] disk full". In
        // colour mode the colour replaces the tag.
        if (record.level == LogLevel::Info)
            fmt::print(out, "{}\n", record.text);
        else
            fmt::print(out, "[{}] {}\n", LogLevelName(record.level), record.text);
    } else {
        switch (record.level) {
        case LogLevel::Debug: fmt::print(out, fmt::fg(fmt::color::gray), "{}\n", record.text); break;
        case LogLevel::Info: fmt::print(out, "{}\n", record.text); break;
        case LogLevel::Warning: fmt::print(out, fmt::fg(fmt::color::yellow), "{}\n", record.text); break;
        default: fmt::print(out, fmt::fg(fmt::color::red) | fmt::emphasis::bold, "{}\n", record.text); break;
        }
    }
    // Flushed per record, so the line is not lost in the buffer if the process aborts next.
    std::fflush(out);
}

// Appends to an existing file. If opening fails, file_ stays null and Write silently drops
// records.
FileSink::FileSink(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {}

FileSink::~FileSink() {
    if (file_) std::fclose(file_);
}

void FileSink::Write(const LogRecord& record) {
    if (!file_) return;
    std::lock_guard lock(mutex_);
    fmt::print(file_, "[{}] {}\n", LogLevelName(record.level), record.text);
    std::fflush(file_);
}

void CaptureSink::Write(const LogRecord& record) {
    std::lock_guard lock(mutex_);
    records_.push_back(record);
}

// Returns a copy, so the caller can walk it while other threads keep logging.
std::vector<LogRecord> CaptureSink::Records() const {
    std::lock_guard lock(mutex_);
    return records_;
}

std::vector<std::string> CaptureSink::Texts(LogLevel level) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& r : records_)
        if (r.level == level) out.push_back(r.text);
    return out;
}

// Compares the whole text, not a substring: "failed" does not match a record "load failed".
bool CaptureSink::Contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(records_.begin(), records_.end(), [&](auto& r) { return r.text == text; });
}

bool CaptureSink::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(records_.begin(), records_.end(),
                       [&](auto& r) { return r.level == level && r.text == text; });
}

std::size_t CaptureSink::Count(LogLevel level) const {
    std::lock_guard lock(mutex_);
    return std::count_if(records_.begin(), records_.end(), [&](auto& r) { return r.level == level; });
}

void CaptureSink::Clear() {
    std::lock_guard lock(mutex_);
    records_.clear();
}

// Existing sinks stay registered and still print. The capture sees records from all threads, but
// only those that pass the minimum level.
ScopedLogCapture::ScopedLogCapture() : sink_(std::make_shared<CaptureSink>()) {
    Debug::AddSink(sink_);
}

ScopedLogCapture::~ScopedLogCapture() { Debug::RemoveSink(sink_); }

} // namespace engine
