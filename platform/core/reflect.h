#pragma once
// Field reflection and the type registry. Every component type is registered once by
// name; its fields and operations come from a static reflect function:
//
//   struct Spinner : Component {
//     float speed = 90;
//     Ref<GameObject> target;
//     void Reverse() { speed = -speed; }
//     static void reflect(Reflect<Spinner>& r) {
//       r.field("speed", &Spinner::speed).field("target", &Spinner::target);
//       r.op("Reverse", &Spinner::Reverse);
//     }
//   };
//   registerComponent<Spinner>("Spinner");
//
// Plain records (structs with the same static reflect) and enums (EnumNames) can be used
// as field types and nest freely in lists.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event_list.h"
#include "platform/core/handle.h"
#include "platform/core/json.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/value.h"

namespace ts {

class Engine;
class Resources;
struct Template;
class LoadContext;
class SaveContext;

struct FieldInfo {
  std::string name;
  std::function<void(void* owner, const Json& value, LoadContext& ctx)> read;
  std::function<Json(const void* owner, SaveContext& ctx)> write;
};

struct OpInfo {
  ValueKind param = ValueKind::None;
  // `arg` already has the parameter's kind.
  std::function<void(void* owner, const Value& arg)> call;
  bool inherited = false;  // came from a base type's reflect (a derived type may replace it)
};

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Numbers the type infos of a run in the order they are made (see Component::castId).
inline uint32_t nextTypeInfoCastId() {
  static uint32_t next = 0;
  return next++;
}

struct TypeInfo {
  std::string name;
  uint32_t castId = nextTypeInfoCastId();
  bool isComponent = false;
  uint8_t phases = kAllPhases;  // ComponentPhases the type's steps take part in
  std::function<std::unique_ptr<Component>()> create;  // registered components only
  const std::type_info* cppType = nullptr;  // registered components only
  std::vector<FieldInfo> fields;
  // Operations by name; one name may have one overload per parameter kind ("Hit" with no
  // value and "Hit" with a float).
  std::unordered_map<std::string, std::vector<OpInfo>, StringHash, std::equal_to<>> ops;

  const FieldInfo* field(std::string_view n) const;
  // Some overload of the operation, or nullptr when the type has none of that name.
  const OpInfo* op(std::string_view n) const {
    auto it = ops.find(n);
    return it == ops.end() || it->second.empty() ? nullptr : &it->second.front();
  }
  // The overload that `arg` calls: the one of the argument's kind; else, for an int, the
  // float one; else the first (the call then reports the mismatch). nullptr when the type
  // has no operation of that name.
  const OpInfo* op(std::string_view n, const Value& arg) const;
  // Adds an operation. A second one of the same name and parameter kind is refused with an
  // error line, unless the first came from a base type: then the derived one replaces it.
  void addOp(const std::string& name, OpInfo op);
};

// ---- Enums: specialise EnumNames with the member names ----
template <class E>
struct EnumNames;  // static constexpr std::pair<const char*, E> members[] = {...};

template <class E, class = void>
struct IsReflectedEnum : std::false_type {};
template <class E>
struct IsReflectedEnum<E, std::void_t<decltype(EnumNames<E>::members)>> : std::true_type {};

template <class E>
std::optional<E> enumFromName(std::string_view name) {
  for (const auto& [n, v] : EnumNames<E>::members)
    if (name == n) return v;
  return std::nullopt;
}
template <class E>
const char* enumName(E v) {
  for (const auto& [n, m] : EnumNames<E>::members)
    if (m == v) return n;
  return nullptr;
}

// ---- Loading and saving contexts (implemented by the scene file loader) ----

class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // A loading error at the current place: file, object path, component and field.
  virtual void error(std::string_view message) = 0;
  // Field path bookkeeping for nested records and lists ("Levels[0].Minutes").
  virtual void pushField(std::string_view name) = 0;
  virtual void pushIndex(size_t index) = 0;
  virtual void popField() = 0;
  // Runs `apply` with the object at `path` once every object of the document exists;
  // an unknown path is an error at this field.
  virtual void deferObjectRef(std::string path, std::function<void(GameObject*)> apply) = 0;
  // An object by handle (copies of live objects keep references to outside objects).
  virtual GameObject* objectByHandle(HandleId id) = 0;
  virtual Resources& resources() = 0;
  // A template that a field names and the game may instantiate later: scene loading
  // builds it once on the side and reports its errors here (false when it has any).
  virtual bool checkTemplate(const Template& /*tpl*/) { return true; }
};

// The loading context of a stand-alone data file (material, controller, ad record...):
// no object references; each error goes to `onError` with the field path in front
// ("field \"Levels[0].Minutes\": expected a number").
class RecordLoadContext : public LoadContext {
 public:
  RecordLoadContext(Resources& resources, std::function<void(const std::string&)> onError,
                    std::string refusalText = "this file cannot name scene objects")
      : resources_(resources), onError_(std::move(onError)), refusal_(std::move(refusalText)) {}
  void error(std::string_view message) override;
  void pushField(std::string_view name) override { path_.emplace_back(name); }
  void pushIndex(size_t index) override { path_.push_back("[" + std::to_string(index) + "]"); }
  void popField() override {
    if (!path_.empty()) path_.pop_back();
  }
  void deferObjectRef(std::string path, std::function<void(GameObject*)>) override;
  GameObject* objectByHandle(HandleId) override { return nullptr; }
  Resources& resources() override { return resources_; }
  // "Levels[0].Minutes", or empty at the top.
  std::string fieldPath() const;
  int errorCount() const { return errors_; }

 private:
  Resources& resources_;
  std::function<void(const std::string&)> onError_;
  std::string refusal_;
  std::vector<std::string> path_;
  int errors_ = 0;
};

class SaveContext {
 public:
  virtual ~SaveContext() = default;
  // A reference as written into the document: a path inside it, or a handle to an object
  // outside it.
  virtual Json objectRef(const GameObject* target) = 0;
  virtual Resources& resources() = 0;
};

// ---- Codecs: JSON <-> field value, one per field type ----

template <class T, class = void>
struct Codec {
  static_assert(sizeof(T) == 0, "no Codec for this field type");
};

template <class T>
const TypeInfo& recordInfo();

template <class T, class = void>
struct HasReflect : std::false_type {};

namespace detail {
void loadRecordFields(const TypeInfo& info, void* owner, const Json& j, LoadContext& ctx);
Json saveRecordFields(const TypeInfo& info, const void* owner, SaveContext& ctx);
std::string jsonTypeName(const Json& j);
bool readFloat(const Json& j, float& v, LoadContext& ctx);
bool readFloats(const Json& j, float* v, int n, LoadContext& ctx, const char* what);
Json floatJson(float v);
}  // namespace detail

template <>
struct Codec<bool> {
  static void read(const Json& j, bool& v, LoadContext& ctx) {
    if (j.is_boolean()) v = j.get<bool>();
    else ctx.error("expected true or false, got " + detail::jsonTypeName(j));
  }
  static Json write(const bool& v, SaveContext&) { return v; }
};
template <>
struct Codec<int> {
  static void read(const Json& j, int& v, LoadContext& ctx);
  static Json write(const int& v, SaveContext&) { return v; }
};
template <>
struct Codec<float> {
  static void read(const Json& j, float& v, LoadContext& ctx) { detail::readFloat(j, v, ctx); }
  static Json write(const float& v, SaveContext&) { return detail::floatJson(v); }
};
template <>
struct Codec<std::string> {
  static void read(const Json& j, std::string& v, LoadContext& ctx) {
    if (j.is_string()) v = j.get<std::string>();
    else if (j.is_null()) v.clear();
    else ctx.error("expected a text, got " + detail::jsonTypeName(j));
  }
  static Json write(const std::string& v, SaveContext&) { return v; }
};
template <>
struct Codec<Vec2> {
  static void read(const Json& j, Vec2& v, LoadContext& ctx) { detail::readFloats(j, &v.x, 2, ctx, "[x, y]"); }
  static Json write(const Vec2& v, SaveContext&) { return Json::array({detail::floatJson(v.x), detail::floatJson(v.y)}); }
};
template <>
struct Codec<Vec3> {
  static void read(const Json& j, Vec3& v, LoadContext& ctx) { detail::readFloats(j, &v.x, 3, ctx, "[x, y, z]"); }
  static Json write(const Vec3& v, SaveContext&) {
    return Json::array({detail::floatJson(v.x), detail::floatJson(v.y), detail::floatJson(v.z)});
  }
};
template <>
struct Codec<Vec4> {
  static void read(const Json& j, Vec4& v, LoadContext& ctx) { detail::readFloats(j, &v.x, 4, ctx, "[x, y, z, w]"); }
  static Json write(const Vec4& v, SaveContext&) {
    return Json::array({detail::floatJson(v.x), detail::floatJson(v.y), detail::floatJson(v.z), detail::floatJson(v.w)});
  }
};
// Rotations are written as Euler angles in degrees.
template <>
struct Codec<Quat> {
  static void read(const Json& j, Quat& v, LoadContext& ctx);
  static Json write(const Quat& v, SaveContext& ctx);
};
// Colours: [r, g, b] or [r, g, b, a] (0..1), or "#RRGGBB" / "#RRGGBBAA".
template <>
struct Codec<Color> {
  static void read(const Json& j, Color& v, LoadContext& ctx);
  static Json write(const Color& v, SaveContext& ctx);
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E> && IsReflectedEnum<E>::value>> {
  static void read(const Json& j, E& v, LoadContext& ctx) {
    if (!j.is_string()) {
      ctx.error("expected an enum member name, got " + detail::jsonTypeName(j));
      return;
    }
    auto m = enumFromName<E>(j.get<std::string>());
    if (!m) {
      std::string names;
      for (const auto& [n, e] : EnumNames<E>::members) names += std::string(names.empty() ? "" : ", ") + n;
      ctx.error("unknown member \"" + j.get<std::string>() + "\" (one of: " + names + ")");
      return;
    }
    v = *m;
  }
  static Json write(const E& v, SaveContext&) {
    const char* n = enumName(v);
    return n ? Json(n) : Json(static_cast<int>(v));
  }
};

template <class T>
struct Codec<std::vector<T>> {
  static void read(const Json& j, std::vector<T>& v, LoadContext& ctx) {
    if (!j.is_array()) {
      ctx.error("expected a list, got " + detail::jsonTypeName(j));
      return;
    }
    // Sized first so that element addresses stay put for deferred references.
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      ctx.pushIndex(i);
      Codec<T>::read(j[i], v[i], ctx);
      ctx.popField();
    }
  }
  static Json write(const std::vector<T>& v, SaveContext& ctx) {
    Json a = Json::array();
    for (const T& e : v) a.push_back(Codec<T>::write(e, ctx));
    return a;
  }
};

// References to objects: a path inside the document ("Canvas/HUD/Timer") or null.
template <>
struct Codec<ObjectRef> {
  static void read(const Json& j, ObjectRef& v, LoadContext& ctx);
  static Json write(const ObjectRef& v, SaveContext& ctx) { return ctx.objectRef(v.get()); }
};

// References to components: the object's path; the first component of the type there.
template <class T>
struct Codec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static void read(const Json& j, Ref<T>& v, LoadContext& ctx) {
    v.reset();
    Ref<T>* dst = &v;
    readObjectRef(j, ctx, [dst, &ctx](GameObject* obj, LoadContext& c) {
      (void)ctx;
      if (!obj) return;
      T* comp = obj->getComponent<T>();
      if (!comp) {
        c.error("object \"" + obj->path() + "\" has no component of the field's type");
        return;
      }
      *dst = Ref<T>(comp);
    });
  }
  static Json write(const Ref<T>& v, SaveContext& ctx) {
    return ctx.objectRef(v ? &v->gameObject() : nullptr);
  }
  // Shared by object and component references.
  static void readObjectRef(const Json& j, LoadContext& ctx,
                            std::function<void(GameObject*, LoadContext&)> apply);
};

void readObjectRefJson(const Json& j, LoadContext& ctx,
                       std::function<void(GameObject*, LoadContext&)> apply);

template <class T>
void Codec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>>::readObjectRef(
    const Json& j, LoadContext& ctx, std::function<void(GameObject*, LoadContext&)> apply) {
  readObjectRefJson(j, ctx, std::move(apply));
}

// Event lists: [{"target": "Path", "component": "Type", "op": "Name", "arg": 3}, ...]
template <>
struct Codec<EventList> {
  static void read(const Json& j, EventList& v, LoadContext& ctx);
  static Json write(const EventList& v, SaveContext& ctx);
};

// Nested records.
template <class T>
struct HasReflect<T, std::void_t<decltype(T::reflect)>> : std::true_type {};

template <class T>
struct Codec<T, std::enable_if_t<HasReflect<T>::value && !std::is_base_of_v<Component, T>>> {
  static void read(const Json& j, T& v, LoadContext& ctx) {
    detail::loadRecordFields(recordInfo<T>(), &v, j, ctx);
  }
  static Json write(const T& v, SaveContext& ctx) {
    return detail::saveRecordFields(recordInfo<T>(), &v, ctx);
  }
};

// Assets by resource path (textures, clips, meshes...): a loader registered for T.
// Declared in resources.h: Codec<std::shared_ptr<T>>.

// ---- The builder handed to reflect functions ----

namespace detail {
// Owners reach field and operation code as void*: a Component* for components (so that
// base-type code finds its sub-object), the record itself for records.
template <class T>
T* ownerCast(void* owner) {
  if constexpr (std::is_base_of_v<Component, T>) return static_cast<T*>(static_cast<Component*>(owner));
  else return static_cast<T*>(owner);
}
template <class T>
const T* ownerCast(const void* owner) {
  if constexpr (std::is_base_of_v<Component, T>)
    return static_cast<const T*>(static_cast<const Component*>(owner));
  else return static_cast<const T*>(owner);
}
}  // namespace detail

template <class T>
class Reflect {
 public:
  explicit Reflect(TypeInfo& info) : info_(info) {}

  template <class M, class C>
  Reflect& field(const char* name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>, "field must belong to the reflected type or a base");
    M T::*m = member;
    FieldInfo f;
    f.name = name;
    f.read = [m](void* owner, const Json& j, LoadContext& ctx) {
      Codec<M>::read(j, detail::ownerCast<T>(owner)->*m, ctx);
    };
    f.write = [m](const void* owner, SaveContext& ctx) {
      return Codec<M>::write(detail::ownerCast<T>(owner)->*m, ctx);
    };
    for (auto& existing : info_.fields)
      if (existing.name == f.name) {
        existing = std::move(f);
        return *this;
      }
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // Takes over the fields and operations of a base type that has its own reflect.
  template <class B>
  Reflect& base() {
    static_assert(std::is_base_of_v<B, T>, "base<B>: B must be a base of the reflected type");
    if constexpr (std::is_base_of_v<Component, T>) {
      // Component owners arrive as Component*, which B's own code casts correctly.
      Reflect<B> rb(info_);
      B::reflect(rb);
    } else {
      TypeInfo tmp;
      Reflect<B> rb(tmp);
      B::reflect(rb);
      for (FieldInfo& f : tmp.fields) {
        FieldInfo g;
        g.name = f.name;
        g.read = [r = f.read](void* owner, const Json& j, LoadContext& ctx) {
          r(static_cast<B*>(static_cast<T*>(owner)), j, ctx);
        };
        g.write = [w = f.write](const void* owner, SaveContext& ctx) {
          return w(static_cast<const B*>(static_cast<const T*>(owner)), ctx);
        };
        info_.fields.push_back(std::move(g));
      }
      for (auto& [n, list] : tmp.ops)
        for (const OpInfo& o : list) info_.addOp(n, o);
    }
    // What the base brought may be replaced by the derived type's own.
    for (auto& [n, list] : info_.ops)
      for (OpInfo& o : list) o.inherited = true;
    return *this;
  }

  template <class C>
  Reflect& op(const char* name, void (C::*fn)()) {
    static_assert(std::is_base_of_v<C, T>);
    info_.addOp(name, OpInfo{ValueKind::None, [fn](void* owner, const Value&) {
                               (detail::ownerCast<T>(owner)->*fn)();
                             }});
    return *this;
  }
  template <class C, class A>
  Reflect& op(const char* name, void (C::*fn)(A)) {
    static_assert(std::is_base_of_v<C, T>);
    using P = std::remove_cvref_t<A>;
    OpInfo o;
    if constexpr (std::is_same_v<P, bool>) {
      o.param = ValueKind::Bool;
      o.call = [fn](void* owner, const Value& v) { bool x = false; v.toBool(&x); (detail::ownerCast<T>(owner)->*fn)(x); };
    } else if constexpr (std::is_same_v<P, int>) {
      o.param = ValueKind::Int;
      o.call = [fn](void* owner, const Value& v) { int x = 0; v.toInt(&x); (detail::ownerCast<T>(owner)->*fn)(x); };
    } else if constexpr (std::is_same_v<P, float>) {
      o.param = ValueKind::Float;
      o.call = [fn](void* owner, const Value& v) { float x = 0; v.toFloat(&x); (detail::ownerCast<T>(owner)->*fn)(x); };
    } else if constexpr (std::is_same_v<P, std::string>) {
      o.param = ValueKind::String;
      o.call = [fn](void* owner, const Value& v) { std::string x; v.toString(&x); (detail::ownerCast<T>(owner)->*fn)(x); };
    } else if constexpr (std::is_same_v<P, ObjectRef>) {
      o.param = ValueKind::Object;
      o.call = [fn](void* owner, const Value& v) { ObjectRef x; v.toObject(&x); (detail::ownerCast<T>(owner)->*fn)(x); };
    } else {
      static_assert(sizeof(P) == 0, "operations take no argument or one bool, int, float, string or ObjectRef");
    }
    info_.addOp(name, std::move(o));
    return *this;
  }

 private:
  TypeInfo& info_;
};

// ---- The registry ----

class TypeRegistry {
 public:
  static TypeRegistry& get();
  // Registers a component type under `name` (idempotent for the same type and name). A
  // name taken by another type, or a second name for the same type, is refused with an
  // error line; the first registration stays.
  template <class T>
  void registerComponent(const char* name);
  const TypeInfo* find(std::string_view name) const;
  std::vector<std::string> componentNames() const;
  // The type info for a C++ type; unregistered types get an empty one named after the
  // C++ type.
  const TypeInfo& forType(const std::type_info& t, const char* fallbackName, uint8_t phases);

 private:
  void add(const std::type_info& t, std::unique_ptr<TypeInfo> info);
  // Whether `name` may be registered for `t` now (false: already done, or refused).
  bool admit(const std::type_info& t, const char* name) const;
  std::unordered_map<std::string, TypeInfo*, StringHash, std::equal_to<>> byName_;
  std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> byType_;
};

template <class T>
void TypeRegistry::registerComponent(const char* name) {
  static_assert(std::is_base_of_v<Component, T>, "registerComponent<T>: T must derive from Component");
  if (!admit(typeid(T), name)) return;
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->isComponent = true;
  info->phases = phasesOf<T>();
  info->cppType = &typeid(T);
  info->create = [] { return std::unique_ptr<Component>(new T()); };
  if constexpr (HasReflect<T>::value) {
    Reflect<T> r(*info);
    T::reflect(r);
  }
  add(typeid(T), std::move(info));
}

template <class T>
void registerComponent(const char* name) {
  TypeRegistry::get().registerComponent<T>(name);
}

template <class T>
const TypeInfo& recordInfo() {
  static const TypeInfo info = [] {
    TypeInfo i;
    i.name = typeid(T).name();
    Reflect<T> r(i);
    T::reflect(r);
    return i;
  }();
  return info;
}

}  // namespace ts
