#pragma once
// Persistent key-value settings (small per-device flags), kept in "settings.json" in the
// data directory. Changes live in memory until save(); save writes atomically.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/json.h"

namespace ts {

class Settings {
 public:
  // Loads the file if it exists; a damaged file is moved aside with a warning. Temporaries
  // of a save that was cut short are removed.
  explicit Settings(std::filesystem::path file);

  // A key stored with another type reads as the default.
  int getInt(std::string_view key, int def = 0) const;
  float getFloat(std::string_view key, float def = 0.0f) const;
  std::string getString(std::string_view key, std::string_view def = "") const;
  // Any number, whole or not, as stored; nullopt when absent or not a number.
  std::optional<double> getNumber(std::string_view key) const;
  void setInt(std::string_view key, int v);
  void setFloat(std::string_view key, float v);
  void setString(std::string_view key, std::string_view v);
  bool has(std::string_view key) const;
  void remove(std::string_view key);
  void removeAll();
  // Writes the file if anything changed since the last save; logs "settings saved --> "
  // and the path once it is on disk. False (and an error line) on failure.
  bool save();
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  Json values_ = Json::object();
  bool dirty_ = false;
};

}  // namespace ts
