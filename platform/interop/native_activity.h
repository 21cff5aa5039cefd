#pragma once
// The current Android activity as the game sees it: calls by Java method name.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ts {

// One argument of a native call: a Java String (nullopt is a Java null) or a Java int.
using NativeArg = std::variant<std::optional<std::string>, int32_t>;
using NativeArgs = std::vector<NativeArg>;

// Readable form for logs and tests: "abc", null, 3.
std::string describeNativeArg(const NativeArg& arg);

// The current Android activity, as the game sees it.
class NativeActivity {
 public:
  virtual ~NativeActivity() = default;
  // Calls a void Java method.
  virtual void call(const std::string& method, const NativeArgs& args) = 0;
  // Calls a Java method returning a String; nullopt is a Java null.
  virtual std::optional<std::string> callString(const std::string& method, const NativeArgs& args) = 0;
};

}  // namespace ts
