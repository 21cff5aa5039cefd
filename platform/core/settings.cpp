/*
 * Keeps settings as one JSON object in memory, loaded by the constructor. Getters check the stored
 * type and do not convert; changes set dirty_, which save uses to decide whether to write and
 * clears only on success.
 */
#include "platform/core/settings.h"

#include <cstdint>
#include <limits>

#include "platform/core/files.h"
#include "platform/core/log.h"

namespace ts {

Settings::Settings(std::filesystem::path file) : file_(std::move(file)) {
  for (const auto& p : removeStaleTemporaries(file_))
    Log::info("settings: removed \"", p.string(), "\", left by a write that was cut short");
  if (!std::filesystem::exists(file_)) return;
  std::string why;
  auto j = readJsonFile(file_, &why);
  if (j && j->is_object()) {
    values_ = std::move(*j);
    return;
  }
  if (j) why = "not an object";
  // Moving the damaged file away keeps its contents from being overwritten by the next save.
  // values_ is still the empty object here.
  auto aside = moveFileAside(file_);
  Log::warn("settings file \"", file_.string(), "\" is damaged (", why, "); moved aside as \"", aside.string(),
            "\", starting with defaults");
}

int Settings::getInt(std::string_view key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end() || !it->is_number_integer()) return def;
  // A whole number too large for an int is out of range, not another number cut to fit.
  if (it->is_number_unsigned()) {
    // Unsigned values are compared as unsigned, since a huge one could turn negative as int64_t.
    // 3000000000 exceeds the int maximum, so it yields `def`.
    const auto v = it->get<uint64_t>();
    return v <= static_cast<uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(v) : def;
  }
  const auto v = it->get<int64_t>();
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max() ? static_cast<int>(v) : def;
}
float Settings::getFloat(std::string_view key, float def) const {
  auto it = values_.find(key);
  // A whole number such as 3 in the file also gives `def`; getNumber accepts it.
  if (it == values_.end() || !it->is_number_float()) return def;
  return it->get<float>();
}
std::optional<double> Settings::getNumber(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}
std::string Settings::getString(std::string_view key, std::string_view def) const {
  auto it = values_.find(key);
  if (it == values_.end() || !it->is_string()) return std::string(def);
  return it->get<std::string>();
}
void Settings::setInt(std::string_view key, int v) {
  values_[std::string(key)] = v;
  dirty_ = true;
}
void Settings::setFloat(std::string_view key, float v) {
  values_[std::string(key)] = static_cast<double>(v);
  dirty_ = true;
}
void Settings::setString(std::string_view key, std::string_view v) {
  values_[std::string(key)] = std::string(v);
  dirty_ = true;
}
bool Settings::has(std::string_view key) const { return values_.find(key) != values_.end(); }
void Settings::remove(std::string_view key) {
  auto it = values_.find(key);
  // Removing an absent key leaves dirty_ alone, so it causes no write.
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}
void Settings::removeAll() {
  values_ = Json::object();
  dirty_ = true;
}
bool Settings::save() {
  if (!dirty_) return true;
  std::string err;
  if (!writeFileAtomic(file_, values_.dump(2) + "\n", &err)) {
    Log::error("settings not saved: ", err);
    // dirty_ stays set, so a later save tries again.
    return false;
  }
  dirty_ = false;
  Log::info("settings saved --> ", file_.string());
  return true;
}

}  // namespace ts
