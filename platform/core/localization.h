#pragma once
// The language of the texts the game writes: English (the texts as written in scenes and
// code) or Simplified Chinese, from tables under data/resources/lang/. A table maps the
// English text to its translation; a text without an entry stays as written.

#include <initializer_list>
#include <string>
#include <string_view>

namespace ts {

class Resources;

class Localization {
 public:
  // "en" or "zh"; anything else is refused with a warning and the language stays.
  static bool setLanguage(std::string_view code);
  static const std::string& language();
  // The text in the current language (the English text itself when there is no entry).
  static std::string tr(std::string_view english);
  // Counts changes of language, so that labels know when to lay themselves out again.
  static int revision();

  // Where the tables are read from: the resources of the game's data folder
  // ("lang/zh" is data/resources/lang/zh.json). Installing the toolkit sets it; when the
  // language is already "zh", the table is read again from there. A table that is missing
  // or damaged is a warning naming the file, and the texts stay in English.
  static void useResources(const Resources& resources);
  // A composed text: the pattern is translated, then "{0}", "{1}", ... are replaced by the
  // arguments as given (translate the arguments that are words first). "{{" writes "{".
  static std::string format(std::string_view pattern, std::initializer_list<std::string_view> args);
  // Number of entries of the table in use (0 in English).
  static size_t entryCount();
};

}  // namespace ts
