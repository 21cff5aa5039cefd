#pragma once
// The log: info, warning and error lines, sent to every installed sink.
// Sinks: the console (stderr), a file (one line per entry: "I text", "W text", "E text"),
// and captures that tests read.

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

enum class LogLevel { Info, Warning, Error };

// 'I', 'W' or 'E'.
char logLevelLetter(LogLevel level);

struct LogLine {
  LogLevel level;
  std::string text;
};

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void write(LogLevel level, std::string_view text) = 0;
};

namespace detail {
template <class... A>
std::string concat(const A&... parts) {
  std::ostringstream s;
  (s << ... << parts);
  return s.str();
}
}  // namespace detail

class Log {
 public:
  static void write(LogLevel level, std::string_view text);
  template <class... A>
  static void info(const A&... parts) { write(LogLevel::Info, detail::concat(parts...)); }
  template <class... A>
  static void warn(const A&... parts) { write(LogLevel::Warning, detail::concat(parts...)); }
  template <class... A>
  static void error(const A&... parts) { write(LogLevel::Error, detail::concat(parts...)); }

  // Sinks are not owned; remove before destroying them.
  static void addSink(LogSink* sink);
  static void removeSink(LogSink* sink);
  // The console sink is on by default; tests and quiet runs turn it off.
  static void setConsole(bool on);
  static bool console();
  // Error lines written since process start (the loop driver reads it for exit codes).
  static int errorCount();
  // While set, this thread's lines are kept in `into` instead of being written: work done
  // on a helper thread hands them to the main thread, which writes them where the work's
  // result is taken. nullptr writes again.
  static void holdOnThisThread(std::vector<LogLine>* into);
};

// Appends every entry to a file, one line each, flushed per line so a crash keeps the log.
class FileLogSink : public LogSink {
 public:
  // Opens (truncates) the file; ok() tells whether it could.
  explicit FileLogSink(const std::string& path);
  ~FileLogSink() override;
  bool ok() const;
  void write(LogLevel level, std::string_view text) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Keeps every line written while it lives. Tests read it.
class LogCapture : public LogSink {
 public:
  LogCapture();
  ~LogCapture() override;
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  void write(LogLevel level, std::string_view text) override;

  const std::vector<LogLine>& lines() const { return lines_; }
  // True when some line of that level contains `needle`.
  bool has(LogLevel level, std::string_view needle) const;
  bool hasError(std::string_view needle) const { return has(LogLevel::Error, needle); }
  bool hasWarning(std::string_view needle) const { return has(LogLevel::Warning, needle); }
  bool hasInfo(std::string_view needle) const { return has(LogLevel::Info, needle); }
  int count(LogLevel level) const;
  int count(LogLevel level, std::string_view needle) const;
  void clear() { lines_.clear(); }
  // All lines as "I text" lines joined with newlines (for failure messages).
  std::string dump() const;

 private:
  std::vector<LogLine> lines_;
};

}  // namespace ts
