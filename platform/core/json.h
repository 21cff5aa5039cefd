#pragma once
// The engine's JSON type, and the one reader every file and message of the game goes
// through. Ordered, so that files we write keep the order of their members.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ts {
using Json = nlohmann::ordered_json;

// Deeper nesting than this is refused before a document is built: no file the game
// writes comes close, and a damaged or hostile one must not exhaust the stack.
inline constexpr int kMaxJsonDepth = 128;

// Parses JSON text. On failure returns nullopt and sets `error` (when given) to
// "line L, column C: what went wrong"; it never throws. The caller names the file.
std::optional<Json> parseJson(std::string_view text, std::string* error = nullptr);

// The byte offset where arrays and objects first nest deeper than kMaxJsonDepth (strings
// skipped), or npos when the text stays within it. For readers that hand JSON to another
// parser, such as the model loader's.
size_t jsonTooDeepAt(std::string_view text);

}  // namespace ts
