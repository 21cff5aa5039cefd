/*
 * Turns JSON text into a document, or into a message that says where it went wrong. parseJson
 * first runs a flat scan for nesting depth, so text that is too deep is refused before the library
 * sees it; exceptions from the library then become error text and nullopt.
 */
#include "platform/core/json.h"

#include <string>

namespace ts {

namespace {

// Line and column (1-based) of a byte offset.
std::string placeOf(std::string_view text, size_t byte) {
  size_t line = 1, col = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

}  // namespace

size_t jsonTooDeepAt(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Steps over the escaped character, so that \" does not end the string and expose its
      // brackets to the count.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // Depth 128 still passes; the bracket that opens level 129 is the one reported.
      if (++depth > kMaxJsonDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}


std::optional<Json> parseJson(std::string_view text, std::string* error) {
  if (size_t at = jsonTooDeepAt(text); at != std::string_view::npos) {
    if (error) *error = placeOf(text, at) + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return std::nullopt;
  }
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    std::string what = e.what();
    // Drops the library's exception id and its own position, since placeOf already supplies the
    // place.
    if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
    else if (auto q = what.find("] "); q != std::string::npos) what = what.substr(q + 2);
    // nlohmann's byte offset is one past the character at fault.
    if (error) *error = placeOf(text, e.byte > 0 ? e.byte - 1 : 0) + ": not valid JSON (" + what + ")";
  } catch (const std::exception& e) {
    // Number overflow and other refusals that carry no position.
    if (error) *error = std::string("not valid JSON (") + e.what() + ")";
  }
  return std::nullopt;
}

}  // namespace ts
