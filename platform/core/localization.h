#pragma once
// The language of the texts the game writes: English (the texts as written in scenes and
// code) or Simplified Chinese, from tables under data/resources/lang/. A table maps the
// English text to its translation; a text without an entry stays as written.

#include <string>
#include <string_view>

namespace ts {

class Localization {
 public:
  // "en" or "zh"; anything else is refused with a warning and the language stays.
  static bool setLanguage(std::string_view code);
  static const std::string& language();
  // The text in the current language (the English text itself when there is no entry).
  static std::string tr(std::string_view english);
  // Counts changes of language, so that labels know when to lay themselves out again.
  static int revision();
};

}  // namespace ts
