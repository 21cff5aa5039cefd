/*
 * Describes types at run time and moves their fields to and from JSON. TypeRegistry finds a
 * TypeInfo by C++ type or by name; loadRecordFields and saveRecordFields go through JSON members
 * or fields and hand each value to that field's own reader or writer, for which several Codecs are
 * defined here. Readers report problems to the LoadContext, which knows the path of the field
 * being read. References to objects may be filled in after a reader has returned, so their
 * destination must stay at the same address until then.
 */
#include "platform/core/reflect.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/core/log.h"
#include "platform/core/resources.h"

namespace ts {

const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

// Picks an overload in three steps: the exact argument kind, then Float for an Int argument, then
// the first one registered. The result is therefore non-null whenever the name exists, even if its
// parameter kind does not match arg. With overloads for String and Float, an Int goes to Float and
// a Bool to whichever was added first.
const OpInfo* TypeInfo::op(std::string_view n, const Value& arg) const {
  auto it = ops.find(n);
  if (it == ops.end() || it->second.empty()) return nullptr;
  const std::vector<OpInfo>& list = it->second;
  for (const OpInfo& o : list)
    if (o.param == arg.kind()) return &o;
  if (arg.kind() == ValueKind::Int)
    for (const OpInfo& o : list)
      if (o.param == ValueKind::Float) return &o;
  return &list.front();
}

void TypeInfo::addOp(const std::string& opName, OpInfo o) {
  std::vector<OpInfo>& list = ops[opName];
  for (OpInfo& existing : list) {
    if (existing.param != o.param) continue;
    // An operation taken over from a base type gives way to the type's own one with the same
    // parameter kind. It is replaced in its slot, so the order that op() falls back on does not
    // change.
    if (existing.inherited) {
      existing = std::move(o);
      return;
    }
    Log::error("type ", name, ": operation \"", opName, "\" taking ", valueKindName(o.param),
               " is registered twice; the second is refused");
    return;
  }
  list.push_back(std::move(o));
}

// Decides whether a registration may go ahead. Repeating the same type under the same name is
// refused silently; a name or type that is already in use otherwise is refused with an error. A
// placeholder from forType() has no cppType and so does not block the real registration.
bool TypeRegistry::admit(const std::type_info& t, const char* name) const {
  if (const TypeInfo* taken = find(name)) {
    if (taken->cppType && *taken->cppType == t) return false;  // the same registration again
    Log::error("component type name \"", name, "\" is already taken by another type; the second registration is refused");
    return false;
  }
  if (auto it = byType_.find(std::type_index(t)); it != byType_.end() && it->second->cppType) {
    Log::error("component type \"", it->second->name, "\" cannot also be registered as \"", name,
               "\"; the second name is refused");
    return false;
  }
  return true;
}

TypeRegistry& TypeRegistry::get() {
  // Built on the first call, so code that registers types during static initialisation can use it
  // whatever the order of the source files.
  static TypeRegistry r;
  return r;
}

void TypeRegistry::add(const std::type_info& t, std::unique_ptr<TypeInfo> info) {
  TypeInfo* raw = info.get();
  auto key = std::type_index(t);
  // An unregistered type may have been given a placeholder by addComponent<T>; replace it
  // in place so that components already made keep a valid pointer.
  if (auto it = byType_.find(key); it != byType_.end()) {
    // Must come before the assignment below, which overwrites the old name needed as the key.
    byName_.erase(it->second->name);
    *it->second = std::move(*info);
    // The passed-in TypeInfo has only been moved from and dies with info, so the name index must
    // point at the surviving one.
    raw = it->second.get();
  } else {
    byType_[key] = std::move(info);
  }
  byName_[raw->name] = raw;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

std::vector<std::string> TypeRegistry::componentNames() const {
  std::vector<std::string> out;
  for (const auto& [n, t] : byName_)
    if (t->isComponent && t->create) out.push_back(n);
  std::sort(out.begin(), out.end());
  return out;
}

// Returns the known description or makes a placeholder with just a name and phases. The
// placeholder goes into byType_ alone, so find() and componentNames() do not see it until add()
// fills it in at the same address.
const TypeInfo& TypeRegistry::forType(const std::type_info& t, const char* fallbackName, uint8_t phases) {
  auto key = std::type_index(t);
  auto it = byType_.find(key);
  if (it != byType_.end()) return *it->second;
  auto info = std::make_unique<TypeInfo>();
  info->name = fallbackName;
  info->isComponent = true;
  info->phases = phases;
  TypeInfo& ref = *info;
  byType_[key] = std::move(info);
  return ref;
}

const TypeInfo& typeInfoFor(const std::type_info& t, const char* fallbackName, uint8_t phases) {
  return TypeRegistry::get().forType(t, fallbackName, phases);
}

namespace detail {

std::string jsonTypeName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return j.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "the number " + j.dump();
    case Json::value_t::string: return "the text " + j.dump();
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    default: return "something else";
  }
}

bool readFloat(const Json& j, float& v, LoadContext& ctx) {
  if (!j.is_number()) {
    ctx.error("expected a number, got " + jsonTypeName(j));
    return false;
  }
  double d = j.get<double>();
  // Checked before the cast because converting a double beyond float's range is undefined; 1e39,
  // for example, is reported and v keeps its value.
  if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) {
    ctx.error("number out of range: " + j.dump());
    return false;
  }
  v = static_cast<float>(d);
  return true;
}

// A bad element stops the read after earlier ones have already been stored in v. The Quat and
// Color readers therefore read into a local and assign the result only on success.
bool readFloats(const Json& j, float* v, int n, LoadContext& ctx, const char* what) {
  if (!j.is_array() || static_cast<int>(j.size()) != n) {
    ctx.error(std::string("expected ") + what + ", got " + jsonTypeName(j));
    return false;
  }
  for (int i = 0; i < n; ++i)
    if (!readFloat(j[static_cast<size_t>(i)], v[i], ctx)) return false;
  return true;
}

// Floats are written with the fewest digits that read back to the same float, so saved
// files stay readable ("0.1", not "0.10000000149011612").
Json floatJson(float v) {
  if (std::isfinite(v) && v == std::floor(v) && std::abs(v) < 1e7f) return static_cast<double>(v);
  char buf[32];
  // Nine significant digits are enough for any finite float, so the loop ends with an exact match.
  // 0.1f matches at six digits, while 1.0f/3 needs eight and becomes 0.33333334.
  for (int prec = 6; prec <= 9; ++prec) {
    std::snprintf(buf, sizeof buf, "%.*g", prec, static_cast<double>(v));
    if (std::strtof(buf, nullptr) == v) break;
  }
  return std::strtod(buf, nullptr);
}

// Goes by the members of the JSON object, so a field the file does not mention keeps its present
// value. An unknown member is reported and the rest are still read.
void loadRecordFields(const TypeInfo& info, void* owner, const Json& j, LoadContext& ctx) {
  if (!j.is_object()) {
    ctx.error("expected an object with fields, got " + jsonTypeName(j));
    return;
  }
  for (const auto& [key, value] : j.items()) {
    const FieldInfo* f = info.field(key);
    // Pushed before the lookup result is used so that errors, including "unknown field", name the
    // right place; the pop below must match it.
    ctx.pushField(key);
    if (!f) ctx.error("unknown field");
    else f->read(owner, value, ctx);
    ctx.popField();
  }
}

Json saveRecordFields(const TypeInfo& info, const void* owner, SaveContext& ctx) {
  Json out = Json::object();
  for (const auto& f : info.fields) out[f.name] = f.write(owner, ctx);
  return out;
}

}  // namespace detail

void Codec<int>::read(const Json& j, int& v, LoadContext& ctx) {
  if (j.is_number_integer() || j.is_number_unsigned()) {
    // Unsigned values are compared as uint64_t because one above the int64_t maximum would turn
    // negative and slip past a signed check.
    if (j.is_number_unsigned() ? j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max())
                               : (j.get<int64_t>() > std::numeric_limits<int>::max() ||
                                  j.get<int64_t>() < std::numeric_limits<int>::min())) {
      ctx.error("whole number out of range: " + j.dump());
      return;
    }
    v = static_cast<int>(j.get<int64_t>());
    return;
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    // Accepts a whole number written with a decimal point: 3.0 reads as 3, while 2.5 is an error.
    // The 2e9 limit keeps the cast within int's range.
    if (d == std::floor(d) && std::abs(d) < 2e9) {
      v = static_cast<int>(d);
      return;
    }
  }
  ctx.error("expected a whole number, got " + detail::jsonTypeName(j));
}

void Codec<Quat>::read(const Json& j, Quat& v, LoadContext& ctx) {
  Vec3 e(0.0f);
  if (detail::readFloats(j, &e.x, 3, ctx, "Euler angles [pitch, yaw, roll] in degrees")) v = eulerToQuat(e);
}
Json Codec<Quat>::write(const Quat& v, SaveContext& ctx) { return Codec<Vec3>::write(quatToEuler(v), ctx); }

void Codec<Color>::read(const Json& j, Color& v, LoadContext& ctx) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    // Alpha starts at 255 because the six-digit form does not set it: "#FF8000" gives 255, 128, 0
    // and stays opaque.
    unsigned r = 0, g = 0, b = 0, a = 255;
    bool ok = false;
    if (s.size() == 7 && s[0] == '#') ok = std::sscanf(s.c_str() + 1, "%2x%2x%2x", &r, &g, &b) == 3;
    else if (s.size() == 9 && s[0] == '#') ok = std::sscanf(s.c_str() + 1, "%2x%2x%2x%2x", &r, &g, &b, &a) == 4;
    if (!ok) {
      ctx.error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + detail::jsonTypeName(j));
      return;
    }
    v = Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    return;
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    float c[4] = {1, 1, 1, 1};
    if (!detail::readFloats(j, c, static_cast<int>(j.size()), ctx, "a colour")) return;
    v = Color{c[0], c[1], c[2], c[3]};
    return;
  }
  ctx.error("expected a colour [r, g, b, a] or \"#RRGGBB\", got " + detail::jsonTypeName(j));
}
// Saves a list of four numbers even if the colour was read from hex text, since fractions such as
// 0.3 have no exact two-digit form.
Json Codec<Color>::write(const Color& v, SaveContext&) {
  return Json::array({detail::floatJson(v.r), detail::floatJson(v.g), detail::floatJson(v.b), detail::floatJson(v.a)});
}

// Calls apply only when an object is found; null, an empty path or a handle that finds nothing
// leaves the destination as the caller prepared it.
void readObjectRefJson(const Json& j, LoadContext& ctx, std::function<void(GameObject*, LoadContext&)> apply) {
  if (j.is_null()) return;
  if (j.is_string()) {
    std::string path = j.get<std::string>();
    if (path.empty()) return;
    // The context decides when this runs. The closure refers to ctx, and the callers' closures
    // hold raw pointers to their destinations, so both must still be in place then.
    ctx.deferObjectRef(path, [apply, &ctx](GameObject* o) { apply(o, ctx); });
    return;
  }
  if (j.is_object() && j.contains("handle") && j["handle"].is_array() && j["handle"].size() == 2) {
    HandleId id{j["handle"][0].get<uint32_t>(), j["handle"][1].get<uint32_t>()};
    // Outside objects may be gone by now; that reads as none, like any other handle.
    if (GameObject* o = ctx.objectByHandle(id)) apply(o, ctx);
    return;
  }
  ctx.error("expected an object path (text) or null, got " + detail::jsonTypeName(j));
}

void Codec<ObjectRef>::read(const Json& j, ObjectRef& v, LoadContext& ctx) {
  v.reset();
  ObjectRef* dst = &v;
  readObjectRefJson(j, ctx, [dst](GameObject* o, LoadContext&) { *dst = ObjectRef(o); });
}

static bool readValue(const Json& j, Value& out) {
  if (j.is_null()) out = Value();
  else if (j.is_boolean()) out = Value(j.get<bool>());
  else if (j.is_number_integer() || j.is_number_unsigned()) out = Value(j.get<int>());
  else if (j.is_number_float()) out = Value(j.get<float>());
  else if (j.is_string()) out = Value(j.get<std::string>());
  else return false;
  return true;
}

void Codec<EventList>::read(const Json& j, EventList& v, LoadContext& ctx) {
  v.configured().clear();
  if (j.is_null()) return;
  if (!j.is_array()) {
    ctx.error("expected a list of listeners, got " + detail::jsonTypeName(j));
    return;
  }
  // Sized once, before any element is read, because the closures below keep pointers to the
  // listeners; growing the list inside the loop could move them. A rejected entry leaves its
  // listener empty, so positions still match the JSON list.
  v.configured().resize(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    ctx.pushIndex(i);
    const Json& l = j[i];
    EventList::Listener& dst = v.configured()[i];
    if (!l.is_object()) {
      ctx.error("expected a listener {\"target\", \"component\", \"op\", \"arg\"}");
      ctx.popField();
      continue;
    }
    for (const auto& [k, val] : l.items()) {
      if (k != "target" && k != "component" && k != "op" && k != "arg" && k != "argObject") {
        ctx.pushField(k);
        ctx.error("unknown listener member (target, component, op, arg, argObject)");
        ctx.popField();
      }
    }
    if (!l.contains("component") || !l["component"].is_string() || !l.contains("op") || !l["op"].is_string()) {
      ctx.error("a listener needs \"component\" and \"op\" texts");
      ctx.popField();
      continue;
    }
    dst.component = l["component"].get<std::string>();
    dst.op = l["op"].get<std::string>();
    const TypeInfo* t = TypeRegistry::get().find(dst.component);
    if (!t) ctx.error("unknown component type \"" + dst.component + "\"");
    else if (!t->op(dst.op)) ctx.error("component " + dst.component + " has no operation \"" + dst.op + "\"");
    if (l.contains("arg") && !readValue(l["arg"], dst.arg)) {
      ctx.pushField("arg");
      ctx.error("expected a constant (true/false, number or text)");
      ctx.popField();
    }
    // When both members are present, an object that gets resolved replaces the constant read from
    // "arg".
    if (l.contains("argObject")) {
      EventList::Listener* p = &dst;
      readObjectRefJson(l["argObject"], ctx, [p](GameObject* o, LoadContext&) { p->arg = Value(ObjectRef(o)); });
    }
    ctx.pushField("target");
    if (!l.contains("target")) ctx.error("a listener needs a \"target\" object path");
    else {
      EventList::Listener* p = &dst;
      readObjectRefJson(l["target"], ctx, [p](GameObject* o, LoadContext&) { p->target = ObjectRef(o); });
    }
    // Two levels end here, "target" and then the list index pushed at the top of the loop; the
    // early exits above have only the index to pop.
    ctx.popField();
    ctx.popField();
  }
}

Json Codec<EventList>::write(const EventList& v, SaveContext& ctx) {
  Json a = Json::array();
  for (const auto& l : v.configured()) {
    Json o = Json::object();
    o["target"] = ctx.objectRef(l.target.get());
    o["component"] = l.component;
    o["op"] = l.op;
    switch (l.arg.kind()) {
      // Without "arg" the reader leaves the argument at its default, so None survives a save and
      // load.
      case ValueKind::None: break;
      case ValueKind::Bool: { bool b = false; l.arg.toBool(&b); o["arg"] = b; break; }
      case ValueKind::Int: { int i = 0; l.arg.toInt(&i); o["arg"] = i; break; }
      case ValueKind::Float: { float f = 0; l.arg.toFloat(&f); o["arg"] = detail::floatJson(f); break; }
      case ValueKind::String: { std::string s; l.arg.toString(&s); o["arg"] = s; break; }
      // Kept under its own member because an object path is text too and would be read back from
      // "arg" as a plain string.
      case ValueKind::Object: { ObjectRef r; l.arg.toObject(&r); o["argObject"] = ctx.objectRef(r.get()); break; }
    }
    a.push_back(std::move(o));
  }
  return a;
}

// ---- RecordLoadContext ----

std::string RecordLoadContext::fieldPath() const {
  std::string path;
  // An index joins without a dot: the parts "a", "[2]" and "b" give "a[2].b".
  for (const auto& p : path_) path += (path.empty() || p.front() == '[' ? "" : ".") + p;
  return path;
}

void RecordLoadContext::error(std::string_view message) {
  ++errors_;
  std::string path = fieldPath();
  onError_((path.empty() ? std::string() : "field \"" + path + "\": ") + std::string(message));
}

void RecordLoadContext::deferObjectRef(std::string path, std::function<void(GameObject*)>) {
  // References by path are refused here: the callback is dropped without being called, so the
  // destination stays unset, and each attempt counts as an error.
  error(refusal_ + " (\"" + path + "\")");
}

}  // namespace ts
