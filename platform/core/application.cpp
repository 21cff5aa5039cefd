/*
 * Records quit requests, hands links to the desktop and names the user's language. A quit only
 * sets a flag and an exit code here. Links go out through xdg-open only when launching is switched
 * on; otherwise they are just recorded and logged.
 */
#include "platform/core/application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

#include "platform/core/log.h"

extern char** environ;

namespace ts {

void Application::quit(int exitCode) {
  // The first request fixes the exit code: quit(2) followed by quit(0) leaves 2.
  if (!quitRequested_) exitCode_ = exitCode;
  quitRequested_ = true;
}

bool Application::openURL(std::string_view url) {
  const bool allowed = url.starts_with("https://") || url.starts_with("http://") || url.starts_with("market://");
  if (!allowed) {
    Log::warn("open URL refused (only http, https and market links open): \"", url, "\"");
    return false;
  }
  openedUrls_.emplace_back(url);
  if (!launchUrls_) {
    Log::info("open URL: ", url);
    return true;
  }
  // Started directly, never through a shell, so nothing in the URL can run a command.
  std::string u(url);
  char prog[] = "xdg-open";
  // argv needs a writable, null-terminated string, which a string_view does not promise; hence the
  // copy in `u`.
  char* argv[] = {prog, u.data(), nullptr};
  pid_t pid = 0;
  // A result of 0 says that the program started, not that the link opened.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    Log::warn("open URL: xdg-open could not start for \"", url, "\"");
    return false;
  }
  // Reap it without blocking the game; xdg-open exits quickly after handing over.
  int status = 0;
  waitpid(pid, &status, WNOHANG);
  return true;
}

std::string languageFromLocale(std::string_view locale) {
  if (locale.empty() || locale == "C" || locale == "POSIX") return "English";
  // "pt_BR.UTF-8" is cut at the underscore to "pt"; without a separator, the npos length keeps the
  // whole string.
  std::string_view lang = locale.substr(0, locale.find_first_of("_.@"));
  if (lang == "zh") {
    if (locale.find("TW") != std::string_view::npos || locale.find("HK") != std::string_view::npos)
      return "ChineseTraditional";
    return "ChineseSimplified";
  }
  static const std::pair<const char*, const char*> kNames[] = {
      {"en", "English"}, {"ja", "Japanese"}, {"ko", "Korean"},   {"fr", "French"},
      {"de", "German"},  {"es", "Spanish"},  {"it", "Italian"},  {"pt", "Portuguese"},
      {"ru", "Russian"}, {"ar", "Arabic"},   {"nl", "Dutch"},    {"tr", "Turkish"},
      {"pl", "Polish"},  {"sv", "Swedish"},  {"th", "Thai"},     {"vi", "Vietnamese"},
  };
  for (auto [code, name] : kNames)
    if (lang == code) return name;
  return "Unknown";
}

std::string Application::systemLanguage() const {
  if (!languageOverride_.empty()) return languageOverride_;
  // The first variable that is set and not empty decides: with LC_ALL empty, LC_MESSAGES unset and
  // LANG "de_DE.UTF-8", the answer is "German".
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* v = std::getenv(var); v && *v) return languageFromLocale(v);
  }
  return "English";
}

}  // namespace ts
