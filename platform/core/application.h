#pragma once
// Application-level settings and services: frame pacing wishes, quitting, opening a URL,
// the platform and the system language.

#include <string>
#include <string_view>
#include <vector>

namespace ts {

enum class Platform { LinuxDesktop, Android };

class Application {
 public:
  // Frames per second the windowed loop aims at; -1 means as fast as vertical sync allows.
  int targetFrameRate = -1;
  // 0: no vertical sync, 1: every vertical blank.
  int vSyncCount = 1;
  // Seconds of no input before the screen may dim; -1 never (phones; kept for the game).
  int sleepTimeout = -2;

  // Asks the loop to stop after the current frame with this exit code.
  void quit(int exitCode = 0);
  bool quitRequested() const { return quitRequested_; }
  int exitCode() const { return exitCode_; }

  // Opens an http(s) or market URL in the desktop's handler, started directly (no shell).
  // Other schemes are refused with a warning. When launching is off (headless runs and
  // tests) the URL is only logged and remembered.
  bool openURL(std::string_view url);
  void setUrlLaunching(bool on) { launchUrls_ = on; }
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }

  Platform platform() const { return platform_; }
  void setPlatform(Platform p) { platform_ = p; }
  bool isAndroid() const { return platform_ == Platform::Android; }

  // System language as a name: "English", "Chinese", "ChineseSimplified", "Japanese", ...
  // The override (tests, --language) wins over the environment (LANG, LC_ALL).
  std::string systemLanguage() const;
  void setLanguageOverride(std::string language) { languageOverride_ = std::move(language); }

 private:
  bool quitRequested_ = false;
  int exitCode_ = 0;
  bool launchUrls_ = false;
  std::vector<std::string> openedUrls_;
  Platform platform_ = Platform::LinuxDesktop;
  std::string languageOverride_;
};

// Maps a POSIX locale ("zh_CN.UTF-8") to a language name ("ChineseSimplified").
std::string languageFromLocale(std::string_view locale);

}  // namespace ts
