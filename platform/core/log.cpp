/*
 * Sends each log line to the console and the registered sinks or, on a thread that has set a
 * holding buffer, only into that buffer. Held lines are not counted as errors unless they are
 * written again after the hold ends. The log does not own its sinks, so each must be removed
 * before it is destroyed: LogCapture does so itself, while a FileLogSink neither adds nor removes
 * itself.
 */
#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>

namespace ts {

namespace {
struct LogState {
  std::vector<LogSink*> sinks;
  bool console = true;
  int errors = 0;
};
LogState& state() {
  static LogState s;
  return s;
}
// The buffer belongs to the caller and must outlive the hold, which ends when null is set. Other
// threads keep writing directly.
thread_local std::vector<LogLine>* held = nullptr;
}  // namespace

char logLevelLetter(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return 'I';
    case LogLevel::Warning: return 'W';
    case LogLevel::Error: return 'E';
  }
  return '?';
}

void Log::write(LogLevel level, std::string_view text) {
  if (held) {
    held->push_back({level, std::string(text)});
    return;
  }
  LogState& s = state();
  if (level == LogLevel::Error) ++s.errors;
  if (s.console) {
    std::fprintf(stderr, "%c %.*s\n", logLevelLetter(level), static_cast<int>(text.size()), text.data());
  }
  // A sink may remove itself while writing; walk a copy.
  auto sinks = s.sinks;
  // The copy holds only pointers, so a sink removed during this pass may still be called and must
  // stay alive until the pass ends.
  for (LogSink* sink : sinks) sink->write(level, text);
}

void Log::addSink(LogSink* sink) { state().sinks.push_back(sink); }
void Log::removeSink(LogSink* sink) {
  auto& v = state().sinks;
  v.erase(std::remove(v.begin(), v.end(), sink), v.end());
}
void Log::setConsole(bool on) { state().console = on; }
bool Log::console() { return state().console; }
int Log::errorCount() { return state().errors; }
void Log::holdOnThisThread(std::vector<LogLine>* into) { held = into; }

struct FileLogSink::Impl {
  FILE* f = nullptr;
};

FileLogSink::FileLogSink(const std::string& path) : impl_(std::make_unique<Impl>()) {
  // Mode "w" empties an existing file. A failed open leaves f null, which ok() reports and write()
  // skips.
  impl_->f = std::fopen(path.c_str(), "w");
}
FileLogSink::~FileLogSink() {
  if (impl_->f) std::fclose(impl_->f);
}
bool FileLogSink::ok() const { return impl_->f != nullptr; }
void FileLogSink::write(LogLevel level, std::string_view text) {
  if (!impl_->f) return;
  std::fprintf(impl_->f, "%c %.*s\n", logLevelLetter(level), static_cast<int>(text.size()), text.data());
  // Flushed after each line, so that a crash does not lose lines still in the buffer.
  std::fflush(impl_->f);
}

LogCapture::LogCapture() { Log::addSink(this); }
LogCapture::~LogCapture() { Log::removeSink(this); }
void LogCapture::write(LogLevel level, std::string_view text) { lines_.push_back({level, std::string(text)}); }
bool LogCapture::has(LogLevel level, std::string_view needle) const {
  return count(level, needle) > 0;
}
int LogCapture::count(LogLevel level) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.level == level; }));
}
int LogCapture::count(LogLevel level, std::string_view needle) const {
  int n = 0;
  for (const auto& l : lines_)
    if (l.level == level && l.text.find(needle) != std::string::npos) ++n;
  return n;
}
std::string LogCapture::dump() const {
  std::string out;
  for (const auto& l : lines_) {
    out += logLevelLetter(l.level);
    out += ' ';
    out += l.text;
    out += '\n';
  }
  return out;
}

}  // namespace ts
