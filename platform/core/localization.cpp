#include "platform/core/localization.h"

namespace ts {

// Placeholder: English only until the tables are read.
namespace {
std::string current = "en";
int changes = 0;
}  // namespace

bool Localization::setLanguage(std::string_view code) {
  if (code != "en" && code != "zh") return false;
  if (current != code) {
    current = std::string(code);
    ++changes;
  }
  return true;
}
const std::string& Localization::language() { return current; }
std::string Localization::tr(std::string_view english) { return std::string(english); }
int Localization::revision() { return changes; }

}  // namespace ts
