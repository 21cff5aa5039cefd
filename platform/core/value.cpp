/*
 * Converts a carried value to the type a receiver wants and renders it for logs. Each conversion
 * tries the accepted stored types in turn; when none fits it returns false and leaves the output
 * untouched.
 */
#include "platform/core/value.h"

#include <cmath>
#include <sstream>

#include "platform/core/object.h"

namespace ts {

const char* valueKindName(ValueKind k) {
  switch (k) {
    case ValueKind::None: return "none";
    case ValueKind::Bool: return "bool";
    case ValueKind::Int: return "int";
    case ValueKind::Float: return "float";
    case ValueKind::String: return "string";
    case ValueKind::Object: return "object";
  }
  return "?";
}

// Any non-zero int is true; a float is refused.
bool Value::toBool(bool* out) const {
  if (auto* b = std::get_if<bool>(&v_)) { *out = *b; return true; }
  if (auto* i = std::get_if<int>(&v_)) { *out = *i != 0; return true; }
  return false;
}
bool Value::toInt(int* out) const {
  if (auto* i = std::get_if<int>(&v_)) { *out = *i; return true; }
  // Rounds to nearest, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
  if (auto* f = std::get_if<float>(&v_)) { *out = static_cast<int>(std::lround(*f)); return true; }
  if (auto* b = std::get_if<bool>(&v_)) { *out = *b ? 1 : 0; return true; }
  return false;
}
bool Value::toFloat(float* out) const {
  if (auto* f = std::get_if<float>(&v_)) { *out = *f; return true; }
  // Large ints lose exactness, as a float has 24 significant bits: 16777217 becomes 16777216.
  if (auto* i = std::get_if<int>(&v_)) { *out = static_cast<float>(*i); return true; }
  return false;
}
bool Value::toString(std::string* out) const {
  if (auto* s = std::get_if<std::string>(&v_)) { *out = *s; return true; }
  return false;
}
// Succeeds even when the object is gone, so the caller has to check the reference.
bool Value::toObject(ObjectRef* out) const {
  if (auto* o = std::get_if<ObjectRef>(&v_)) { *out = *o; return true; }
  return false;
}

std::string Value::describe() const {
  std::ostringstream s;
  switch (kind()) {
    case ValueKind::None: s << "none"; break;
    case ValueKind::Bool: s << (std::get<bool>(v_) ? "true" : "false"); break;
    case ValueKind::Int: s << std::get<int>(v_); break;
    // Default stream precision, six significant digits: 0.1234567 shows as 0.123457.
    case ValueKind::Float: s << std::get<float>(v_); break;
    case ValueKind::String: s << '"' << std::get<std::string>(v_) << '"'; break;
    case ValueKind::Object: {
      GameObject* o = std::get<ObjectRef>(v_).get();
      if (o) s << "object \"" << o->path() << '"';
      else s << "object (gone)";
      break;
    }
  }
  return s.str();
}

}  // namespace ts
