#pragma once
// The one value a message, a named call or an event listener may carry.

#include <string>
#include <variant>

#include "platform/core/handle.h"

namespace ts {

enum class ValueKind { None, Bool, Int, Float, String, Object };

class Value {
 public:
  Value() = default;
  Value(bool v) : v_(v) {}  // NOLINT
  Value(int v) : v_(v) {}  // NOLINT
  Value(float v) : v_(v) {}  // NOLINT
  Value(double v) : v_(static_cast<float>(v)) {}  // NOLINT
  Value(const char* v) : v_(std::string(v)) {}  // NOLINT
  Value(std::string v) : v_(std::move(v)) {}  // NOLINT
  Value(ObjectRef v) : v_(v) {}  // NOLINT

  ValueKind kind() const { return static_cast<ValueKind>(v_.index()); }
  bool isNone() const { return kind() == ValueKind::None; }

  // Conversions used when a handler's parameter differs from the value sent:
  // int <-> float convert, bool <-> int convert; everything else fails.
  bool toBool(bool* out) const;
  bool toInt(int* out) const;
  bool toFloat(float* out) const;
  bool toString(std::string* out) const;
  bool toObject(ObjectRef* out) const;

  // Readable form for log lines: none, true, 3, 2.5, "text", object "Path".
  std::string describe() const;

  bool operator==(const Value& o) const { return v_ == o.v_; }

 private:
  std::variant<std::monostate, bool, int, float, std::string, ObjectRef> v_;
};

const char* valueKindName(ValueKind k);

}  // namespace ts
