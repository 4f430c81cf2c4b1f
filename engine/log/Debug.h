#pragma once
// The engine log: levels, exact texts, pluggable sinks. Thread-safe: workers log too.
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Exception = 4, Off = 5 };

std::string_view LogLevelName(LogLevel level);
// Parses "debug", "info", "warning", "error", "off"; returns false on anything else.
bool ParseLogLevel(std::string_view text, LogLevel& out);

struct LogRecord {
    LogLevel level;
    std::string text;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogRecord& record) = 0;
};

class Debug {
public:
    static void LogDebug(std::string_view text);
    static void Log(std::string_view text);
    static void LogWarning(std::string_view text);
    static void LogError(std::string_view text);
    static void LogException(std::string_view text);
    static void LogException(const std::exception& e);
    static void Write(LogLevel level, std::string_view text);

    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    static void ClearSinks();

    // Records below this level are dropped before they reach any sink.
    static void SetMinLevel(LogLevel level);
    static LogLevel MinLevel();

    // Errors and exceptions written since start (or the last reset), whatever the sinks.
    static std::size_t ErrorCount();
    static void ResetErrorCount();
};

// Colours by level on a terminal, plain text otherwise.
class ConsoleSink : public LogSink {
public:
    explicit ConsoleSink(bool colour);
    void Write(const LogRecord& record) override;

private:
    bool colour_;
    std::mutex mutex_;
};

class FileSink : public LogSink {
public:
    explicit FileSink(const std::string& path);
    ~FileSink() override;
    bool IsOpen() const { return file_ != nullptr; }
    void Write(const LogRecord& record) override;

private:
    std::FILE* file_ = nullptr;
    std::mutex mutex_;
};

// Keeps every record, for tests that assert exact texts.
class CaptureSink : public LogSink {
public:
    void Write(const LogRecord& record) override;
    std::vector<LogRecord> Records() const;
    std::vector<std::string> Texts(LogLevel level) const;
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    std::size_t Count(LogLevel level) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogRecord> records_;
};

// Installs a CaptureSink for the lifetime of the scope.
class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
    CaptureSink& operator*() { return *sink_; }
    CaptureSink* operator->() { return sink_.get(); }

private:
    std::shared_ptr<CaptureSink> sink_;
};

} // namespace engine
