/*
 * Turns a JSON scene or template document into detached game objects, and writes live objects back
 * into such a document. Building goes depth first from buildDocument through buildObject,
 * applyMembers and buildComponent. References to other objects wait in a list until the roots
 * exist, since a field may name an object that comes later. Errors are gathered in a shared list
 * instead of stopping the build, and a single one discards the whole result. Each placed template
 * or model gets a Context of its own, so its references resolve among its own objects. Saving
 * first gives every object a path, then writes references as those paths.
 */
#include "platform/core/scene_file.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/resources.h"

namespace ts {

// Builds one document. Each document (the scene, or a template placed in it) has its own
// path namespace: references name objects of the same document from its roots down.
class SceneBuilder::Context final : public LoadContext {
 public:
  // `errors` is held by reference, so the caller's list must outlive the context.
  Context(Engine& engine, std::string file, std::vector<std::string>& errors)
      : engine_(engine), file_(std::move(file)), errors_(errors) {}
  // A template placed inside another document: it shares the nesting count and knows the
  // chain of templates that placed it, so that a template placing itself is caught.
  Context(Context& outer, std::string file, std::string templateName, std::vector<std::string>& errors)
      : engine_(outer.engine_), file_(std::move(file)), errors_(errors), depth_(outer.depth_),
        placing_(outer.placing_) {
    // The name goes only into this context's copy of the chain. Placing the same template twice
    // side by side is therefore allowed, while placing it inside itself is caught.
    placing_.push_back(std::move(templateName));
  }

  // Records the message and returns, so callers carry on or back out themselves and one load can
  // report several mistakes.
  void error(std::string_view message) override {
    // Errors raised while a reference resolves belong to the field that named it.
    errors_.push_back((fixupWhere_.empty() ? where() : fixupWhere_) + std::string(message));
  }
  // Each entry holds the whole path so far, so where() needs only the last one: pushing "waves",
  // index 2 and "enemy" stores "waves", "waves[2]" and "waves[2].enemy".
  void pushField(std::string_view name) override {
    fields_.push_back(fields_.empty() ? std::string(name) : fields_.back() + "." + std::string(name));
  }
  void pushIndex(size_t index) override {
    fields_.push_back((fields_.empty() ? std::string() : fields_.back()) + "[" + std::to_string(index) + "]");
  }
  void popField() override {
    if (!fields_.empty()) fields_.pop_back();
  }
  // The location text is taken now, because the object, component and field it describes will have
  // changed by the time runFixups applies the reference.
  void deferObjectRef(std::string path, std::function<void(GameObject*)> apply) override {
    fixups_.push_back({std::move(path), std::move(apply), where()});
  }
  // The cast is unchecked: the id has to be one that belongs to a GameObject.
  GameObject* objectByHandle(HandleId id) override { return static_cast<GameObject*>(HandleTable::get(id)); }
  Resources& resources() override { return engine_.resources(); }
  bool checkTemplate(const Template& tpl) override;

  std::string where() const {
    std::string w = "scene \"" + file_ + "\"";
    if (!objectPath_.empty()) w += ": object \"" + objectPath_ + "\"";
    if (!component_.empty()) w += ", component \"" + component_ + "\"";
    if (!fields_.empty()) w += ", field \"" + fields_.back() + "\"";
    return w + ": ";
  }

  // The text before the first '/' picks a root and the rest is looked up below it. For
  // "Player/Gun/Muzzle" that is root "Player", then findChild("Gun/Muzzle"). If roots share a
  // name, a later one is tried when the earlier one lacks the child; without a '/' the first match
  // wins.
  GameObject* resolve(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (GameObject* r : roots_) {
      if (r->name() != first) continue;
      if (slash == std::string_view::npos) return r;
      if (GameObject* o = r->findChild(path.substr(slash + 1))) return o;
    }
    return nullptr;
  }

  // Call once roots_ is complete, or references to missing roots fail. `apply` must not defer
  // another reference, as that would grow the list being walked.
  void runFixups() {
    for (auto& f : fixups_) {
      GameObject* o = resolve(f.path);
      if (!o) {
        errors_.push_back(f.where + "no object at path \"" + f.path + "\" in this document");
        continue;
      }
      // Set only around `apply`, so that a complaint from it (an object lacking what the field
      // needs, say) carries the field's location instead of the builder's current one.
      fixupWhere_ = f.where;
      f.apply(o);
      fixupWhere_.clear();
    }
    fixups_.clear();
  }

  GameObject* buildObject(const Json& j, GameObject* parent, const std::string& parentPath, BuiltObjects& out);
  // Builds a placed template or model as a document of its own; its root, or nullptr.
  GameObject* placeDocument(const Template& t, const std::string& name, const std::string& placedAt,
                            BuiltObjects& out);
  // The members an object, a placement and a placement's node share: tag, layer, active,
  // pose, components and children.
  // `placement`: `o` is the root of a placed template or model, which may take "nodes".
  void applyMembers(const Json& j, GameObject* o, const std::string& path, BuiltObjects& out, size_t placed,
                    bool placement);
  // `placed`: how many of the object's first components came with a placed document; an
  // entry of one of their types sets that component's fields instead of adding another.
  void buildComponent(const Json& j, GameObject* o, size_t placed = 0);

  Engine& engine_;
  std::string file_;
  std::vector<std::string>& errors_;
  // Position used for messages only. Code that recurses into children or nodes sets it back
  // afterwards, or later errors would name the wrong object.
  std::string objectPath_;
  std::string component_;
  std::vector<std::string> fields_;
  struct Fixup {
    std::string path;
    std::function<void(GameObject*)> apply;
    std::string where;
  };
  std::vector<Fixup> fixups_;
  std::vector<GameObject*> roots_;
  std::string fixupWhere_;
  // Objects currently open, counted through placed documents too, so nesting templates cannot get
  // round the limit.
  int depth_ = 0;
  std::vector<std::string> placing_;  // templates being placed, outermost first
};

// Templates that scene fields name (a pool's prefab, a wave's enemy) are built once, on
// the side, when the first document that names them loads, so that a bad template stops
// the load instead of failing quietly when the level first spawns from it.
bool SceneBuilder::Context::checkTemplate(const Template& tpl) {
  // The result is kept in the template itself, so later documents reuse it. The trial has a fresh
  // Context, with depth 0 and an empty placing chain, and its objects are dropped at the end of
  // this block.
  if (tpl.check == Template::Check::Unchecked) {
    tpl.check = Template::Check::Checking;  // a template that names itself is fine
    BuiltObjects trial;
    const bool ok = buildDocument(engine_, tpl.doc, tpl.file, trial, tpl.errors);
    tpl.check = ok ? Template::Check::Good : Template::Check::Bad;
  }
  // Checking passes as well as Good: if A's fields name B and B's fields name A, the inner look at
  // A returns true here and the recursion ends.
  if (tpl.check != Template::Check::Bad) return true;
  error("template \"" + tpl.name + "\" cannot be built:");
  // These lines already carry their own location, so they bypass error(), which would put this
  // field's location in front of them.
  for (const auto& e : tpl.errors) errors_.push_back("  " + e);
  return false;
}

std::optional<Json> SceneBuilder::parse(const std::string& text, const std::string& file) {
  std::string why;
  auto doc = parseJson(text, &why);
  if (!doc) Log::error("scene \"", file, "\": ", why);
  return doc;
}

// Reports each member outside the allowed list, which is enough to fail the document. A misspelt
// "enable" in a component gives: unknown component member "enable" (known: type, enabled, fields).
// Values are left to the code that reads them.
static bool checkKeys(SceneBuilder::Context& ctx, const Json& j, std::initializer_list<const char*> allowed,
                      const char* what) {
  bool ok = true;
  for (const auto& [k, v] : j.items()) {
    bool known = false;
    for (const char* a : allowed)
      if (k == a) known = true;
    if (!known) {
      std::string list;
      for (const char* a : allowed) list += std::string(list.empty() ? "" : ", ") + a;
      ctx.error(std::string("unknown ") + what + " member \"" + k + "\" (known: " + list + ")");
      ok = false;
    }
  }
  return ok;
}

void SceneBuilder::Context::buildComponent(const Json& j, GameObject* o, size_t placed) {
  if (!j.is_object()) {
    error("a component must be an object {\"type\": ..., \"fields\": {...}}");
    return;
  }
  checkKeys(*this, j, {"type", "enabled", "fields"}, "component");
  auto t = j.find("type");
  if (t == j.end() || !t->is_string()) {
    error("a component needs a \"type\" text");
    return;
  }
  component_ = t->get<std::string>();
  const TypeInfo* info = TypeRegistry::get().find(component_);
  if (!info || !info->create) {
    std::string name = component_;
    // Cleared before reporting, since the message names the type itself and the location would
    // repeat it.
    component_.clear();
    error("unknown component type \"" + name + "\"");
    return;
  }
  Component* raw = nullptr;
  // Only components that came with the placed document can match. With placed = 2 and components
  // Light and Body, an entry "Light" edits the existing one, while two "Pool" entries add two
  // components, because theirs start at index 2. If the placed document has two of a type, the
  // first is the one edited.
  for (size_t i = 0; i < placed && i < o->components_.size(); ++i)
    if (o->components_[i]->type_ == info) {
      raw = o->components_[i].get();
      break;
    }
  // Owns a new component until it is attached; it stays null when an existing one is edited, which
  // is how the attach step below knows to do nothing.
  std::unique_ptr<Component> made;
  if (!raw) {
    made = info->create();
    raw = made.get();
  }
  if (auto e = j.find("enabled"); e != j.end()) {
    if (e->is_boolean()) raw->enabled_ = e->get<bool>();
    else error("\"enabled\" must be true or false");
  }
  if (made) o->attachComponent(std::move(made), info);  // detached: no steps run yet
  if (auto f = j.find("fields"); f != j.end()) {
    if (!f->is_object()) {
      error("\"fields\" must be an object of field values");
    } else {
      // Fields not listed keep their value: the type's default in a new component, the placed
      // document's value in an edited one.
      for (const auto& [key, value] : f->items()) {
        const FieldInfo* fi = info->field(key);
        // Pushed before the lookup, so that the message for an unknown field names it.
        pushField(key);
        if (!fi) error("unknown field");
        else fi->read(static_cast<void*>(raw), value, *this);
        popField();
      }
    }
  }
  component_.clear();
}

GameObject* SceneBuilder::Context::placeDocument(const Template& t, const std::string& name,
                                                 const std::string& placedAt, BuiltObjects& out) {
  // The placed document is its own document; its references resolve inside it.
  BuiltObjects inner;
  // Kept apart from errors_ so that each message can be given the place of the placement. With
  // nested placements one suffix is added per level, innermost first.
  std::vector<std::string> innerErrors;
  Context sub(*this, t.file, name, innerErrors);
  for (const auto& r : t.doc.at("objects")) {
    if (GameObject* ro = sub.buildObject(r, nullptr, "", inner)) sub.roots_.push_back(ro);
  }
  // Must run before the caller renames the root or adds children: the document's references are
  // written against its own names.
  sub.runFixups();
  depth_ = sub.depth_;
  for (auto& e : innerErrors) errors_.push_back(e + " (placed at \"" + placedAt + "\" in \"" + file_ + "\")");
  // Only the owning pointers move; the objects stay where they are, so parent, child and root
  // pointers remain valid.
  for (auto& obj : inner.objects) out.objects.push_back(std::move(obj));
  return sub.roots_.empty() ? nullptr : sub.roots_.front();
}

// A member that is absent leaves the object as it is, which is what lets a placement override just
// part of a template. Fields are read through this context, so an object reference written in a
// placement's components or nodes names an object of the placing document, not of the template.
void SceneBuilder::Context::applyMembers(const Json& j, GameObject* o, const std::string& path, BuiltObjects& out,
                                         size_t placed, bool placement) {
  if (auto tag = j.find("tag"); tag != j.end()) {
    pushField("tag");
    if (!tag->is_string()) error("expected a tag name");
    else if (!engine_.project().hasTag(tag->get<std::string>()))
      error("unknown tag \"" + tag->get<std::string>() + "\" (add it to the tags of project.json)");
    else o->setTag(tag->get<std::string>());
    popField();
  }
  if (auto layer = j.find("layer"); layer != j.end()) {
    pushField("layer");
    // The range is tested on 64 bits before narrowing; 4294967296 cut down to a 32-bit int first
    // would pass as layer 0.
    if (layer->is_number_integer() && layer->get<int64_t>() >= 0 && layer->get<int64_t>() <= 31)
      o->layer_ = static_cast<int>(layer->get<int64_t>());
    else if (layer->is_string() && engine_.project().layerByName(layer->get<std::string>()) >= 0)
      o->layer_ = engine_.project().layerByName(layer->get<std::string>());
    else error("expected a layer number 0..31 or a layer name from project.json");
    popField();
  }
  if (auto a = j.find("active"); a != j.end()) {
    if (a->is_boolean()) o->activeSelf_ = a->get<bool>();
    else error("\"active\" must be true or false");
  }
  if (auto p = j.find("position"); p != j.end()) {
    pushField("position");
    Codec<Vec3>::read(*p, o->localPos_, *this);
    popField();
  }
  if (auto r = j.find("rotation"); r != j.end()) {
    pushField("rotation");
    Codec<Quat>::read(*r, o->localRot_, *this);
    popField();
  }
  if (auto s = j.find("scale"); s != j.end()) {
    pushField("scale");
    // A single number scales all axes alike, so 2 becomes (2, 2, 2); other values are read as a
    // Vec3.
    float uniform = 1.0f;
    if (!s->is_number()) Codec<Vec3>::read(*s, o->localScale_, *this);
    else if (detail::readFloat(*s, uniform, *this)) o->localScale_ = Vec3(uniform);
    popField();
  }
  // The pose fields above were written directly, so the marking is done here by hand. The reset
  // has to come first: after the call it would leave a changed pose counted as up to date.
  o->worldDirty_ = false;
  o->markPoseDirty();  // its children too, and every cache of their poses
  if (auto comps = j.find("components"); comps != j.end()) {
    if (!comps->is_array()) error("\"components\" must be a list");
    else
      for (const auto& c : *comps) buildComponent(c, o, placed);
  }
  // Changes to named objects of a placed document ("Hips/Spine/Chest"), with the same
  // members; components of the types the document put there change in place.
  if (auto nodes = j.find("nodes"); placement && nodes != j.end()) {
    if (!nodes->is_object()) error("\"nodes\" must be an object of paths below the placed root");
    else
      for (const auto& [nodePath, entry] : nodes->items()) {
        GameObject* n = o->findChild(nodePath);
        if (!n) {
          error("no object \"" + nodePath + "\" below the placed root");
          continue;
        }
        const std::string at = path + "/" + nodePath;
        objectPath_ = at;
        if (!entry.is_object()) {
          error("a node entry must be an object of object members");
        } else {
          checkKeys(*this, entry, {"tag", "layer", "active", "position", "rotation", "scale", "components", "children"},
                    "node");
          // The component count is taken before the entry's own components are attached, so it
          // covers just those already on the node. Passing false keeps a node entry from having
          // "nodes" of its own.
          applyMembers(entry, n, at, out, n->components_.size(), false);
        }
        // The recursive call may have moved the path to the node's children; the next entry's
        // errors start from the placed root again.
        objectPath_ = path;
      }
  }
  if (auto kids = j.find("children"); kids != j.end()) {
    if (!kids->is_array()) error("\"children\" must be a list");
    else
      for (const auto& k : *kids) {
        // Children are added after those the object already has, so a placement extends its
        // template's children and does not replace them.
        buildObject(k, o, path, out);
        objectPath_ = path;
      }
  }
}

// Returns the object, owned by `out`, or nullptr after a failure that leaves nothing to attach to.
// Lesser errors are recorded and the object is still returned, so that its children get checked
// too.
GameObject* SceneBuilder::Context::buildObject(const Json& j, GameObject* parent, const std::string& parentPath,
                                               BuiltObjects& out) {
  if (!j.is_object()) {
    error("an object must be a JSON object");
    return nullptr;
  }
  // Every return below has to undo this increment; a missed one would make later siblings seem
  // nested deeper than they are.
  if (++depth_ > kMaxObjectDepth) {
    error("objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    --depth_;
    return nullptr;
  }
  std::string name = "Object";
  if (auto n = j.find("name"); n != j.end()) {
    if (n->is_string()) name = n->get<std::string>();
    else error("\"name\" must be a text");
  }
  objectPath_ = parentPath.empty() ? name : parentPath + "/" + name;
  const std::string myPath = objectPath_;
  // resolve() splits paths at '/', so an object with one in its name could not be referred to.
  if (name.find('/') != std::string::npos) error("object names cannot contain '/'");

  GameObject* o = nullptr;
  size_t placed = 0;  // components that came with a placed template or model
  const bool placement = j.contains("template") || j.contains("model");
  if (placement) {
    std::shared_ptr<const Template> t;
    std::string placedName;
    if (auto tpl = j.find("template"); tpl != j.end()) {
      // "model" is not in this list, so an object with both members is treated as a template
      // instance and its "model" reported as unknown.
      checkKeys(*this, j,
                {"template", "name", "tag", "layer", "active", "position", "rotation", "scale", "components", "nodes",
                 "children"},
                "template instance");
      if (!tpl->is_string()) {
        error("\"template\" must be a template name");
        --depth_;
        return nullptr;
      }
      placedName = tpl->get<std::string>();
      // With A placing B and B placing A again, the chain holds A and B, and the message reads "A
      // -> B -> A". Without this test the recursion would end only at the depth limit.
      if (std::find(placing_.begin(), placing_.end(), placedName) != placing_.end()) {
        std::string chain;
        for (const auto& n : placing_) chain += n + " -> ";
        error("template \"" + placedName + "\" places itself (" + chain + placedName + ")");
        --depth_;
        return nullptr;
      }
      // Collects what the loader logs, so that its last line can be given as the reason in this
      // document's error.
      LogCapture seen;
      t = engine_.resources().templateByName(placedName);
      if (!t)
        error("template \"" + placedName + "\" cannot be loaded" +
              (seen.lines().empty() ? std::string() : ": " + seen.lines().back().text));
    } else {
      // A model file (platform/render reads them) placed like a template: the whole model,
      // or one node and what is below it ("models/city_roads#Kit.RoadStraight").
      const Json& mdl = j["model"];
      checkKeys(*this, j,
                {"model", "name", "tag", "layer", "active", "position", "rotation", "scale", "components", "nodes",
                 "children"},
                "model instance");
      if (!mdl.is_string() || mdl.get<std::string>().empty()) {
        error("\"model\" must be a model resource path (\"models/NAME\" or \"models/NAME#Node\")");
        --depth_;
        return nullptr;
      }
      placedName = mdl.get<std::string>();
      LogCapture seen;
      // Models arrive as a Template too, so from here on both kinds of placement take the same
      // path.
      t = engine_.resources().load<Template>(placedName);
      if (!t)
        error("model \"" + placedName + "\" cannot be loaded" +
              (seen.lines().empty() ? std::string() : ": " + seen.lines().back().text));
    }
    if (t) o = placeDocument(*t, placedName, myPath, out);
    if (!o) {
      --depth_;
      return nullptr;
    }
    // Without a "name" the placed root keeps its own. A template whose root is "Shell", placed
    // under "Gun", was "Gun/Object" in messages up to here and becomes "Gun/Shell" from now on.
    if (j.contains("name")) o->setName(name);
    else name = o->name();
    // Counted before applyMembers adds any, so that the placement's entries can tell template
    // components from new ones.
    placed = o->components_.size();
  } else {
    checkKeys(*this, j, {"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"},
              "object");
    // The flat list in `out` owns every object; parent and child links are plain pointers.
    auto owned = engine_.world().makeDetached(name);
    o = owned.get();
    out.objects.push_back(std::move(owned));
  }
  const std::string finalPath = parentPath.empty() ? name : parentPath + "/" + name;
  objectPath_ = finalPath;
  // Both directions are set by hand and must agree. An object that failed has returned already, so
  // a parent never lists one.
  if (parent) {
    o->parent_ = parent;
    parent->children_.push_back(o);
  }

  applyMembers(j, o, finalPath, out, placed, placement);
  --depth_;
  return o;
}

// Logs the collected errors; on failure `out` is left untouched.
bool SceneBuilder::build(Engine& engine, const Json& doc, const std::string& file, BuiltObjects& out) {
  std::vector<std::string> errors;
  if (buildDocument(engine, doc, file, out, errors)) return true;
  for (const auto& e : errors) Log::error(e);
  return false;
}

// `errors` must come in empty, because an entry left from earlier would count as a failure of this
// document.
bool SceneBuilder::buildDocument(Engine& engine, const Json& doc, const std::string& file, BuiltObjects& out,
                                 std::vector<std::string>& errors) {
  Context ctx(engine, file, errors);
  BuiltObjects built;
  if (!doc.is_object()) {
    ctx.error("a scene file holds a JSON object with an \"objects\" list");
  } else {
    checkKeys(ctx, doc, {"objects", "format", "version", "comment"}, "document");
    auto objs = doc.find("objects");
    if (objs == doc.end() || !objs->is_array()) {
      ctx.error("a scene file needs an \"objects\" list");
    } else {
      for (const auto& j : *objs) {
        // Otherwise an error in an entry that is not an object would be blamed on the previous
        // root.
        ctx.objectPath_.clear();
        if (GameObject* o = ctx.buildObject(j, nullptr, "", built)) {
          ctx.roots_.push_back(o);
          built.roots.push_back(o);
        }
      }
      ctx.objectPath_.clear();
      // Runs after the loop, so the first root may refer to the last.
      ctx.runFixups();
    }
  }
  if (!errors.empty()) {
    // Nothing of a failed document survives; these objects never ran a step.
    built.objects.clear();
    return false;
  }
  out = std::move(built);
  return true;
}

// ---- Saving ----

namespace {
// Every root must be indexed before any object is written; a reference to an object not yet
// indexed would be taken as pointing outside the document.
class SaveCtx final : public SaveContext {
 public:
  SaveCtx(Engine& engine, bool allowExternal) : engine_(engine), allowExternal_(allowExternal) {}
  // An object of the document becomes its path, such as "Player/Gun". One outside it becomes
  // {"handle": [index, gen]} if allowExternal_ is set and it is not destroyed, otherwise null.
  Json objectRef(const GameObject* target) override {
    if (!target) return nullptr;
    auto it = paths_.find(target);
    if (it != paths_.end()) return it->second;
    if (allowExternal_ && !target->isDestroyed())
      return Json{{"handle", Json::array({target->handleId().index, target->handleId().gen})}};
    return nullptr;
  }
  Resources& resources() override { return engine_.resources(); }
  void index(const GameObject* o, const std::string& path) {
    paths_.emplace(o, path);
    for (const GameObject* c : o->children()) index(c, path + "/" + c->name());
  }

 private:
  Engine& engine_;
  bool allowExternal_;
  std::unordered_map<const GameObject*, std::string> paths_;
};

// Members at their default are left out, relying on the builder to leave a new object's defaults
// alone when a member is absent.
Json saveObject(const GameObject* o, SaveCtx& ctx) {
  Json j = Json::object();
  j["name"] = o->name();
  if (o->tag() != "Untagged") j["tag"] = o->tag();
  if (o->layer() != 0) j["layer"] = o->layer();
  if (!o->activeSelf()) j["active"] = false;
  if (o->localPosition() != Vec3(0.0f)) j["position"] = Codec<Vec3>::write(o->localPosition(), ctx);
  // A quaternion and its negative are the same rotation, hence the absolute value. The dot product
  // is the cosine of half the angle, so 0.999999 leaves out rotations below about 0.16 degrees.
  if (glm::abs(glm::dot(o->localRotation(), identityQuat())) < 0.999999f)
    j["rotation"] = Codec<Quat>::write(o->localRotation(), ctx);
  if (o->localScale() != Vec3(1.0f)) j["scale"] = Codec<Vec3>::write(o->localScale(), ctx);
  Json comps = Json::array();
  for (const auto& c : o->components()) {
    if (c->isDestroyed()) continue;
    Json cj = Json::object();
    cj["type"] = c->typeName();
    if (!c->enabled()) cj["enabled"] = false;
    Json fields = Json::object();
    // Component fields are written in full, even at their defaults.
    for (const auto& f : c->typeInfo().fields) fields[f.name] = f.write(static_cast<const void*>(c.get()), ctx);
    if (!fields.empty()) cj["fields"] = std::move(fields);
    comps.push_back(std::move(cj));
  }
  if (!comps.empty()) j["components"] = std::move(comps);
  Json kids = Json::array();
  for (const GameObject* c : o->children())
    if (!c->isDestroyed()) kids.push_back(saveObject(c, ctx));
  if (!kids.empty()) j["children"] = std::move(kids);
  return j;
}
}  // namespace

Json SceneBuilder::save(Engine& engine, const std::vector<const GameObject*>& roots, bool allowExternal) {
  SaveCtx ctx(engine, allowExternal);
  // Paths start at the given root's own name even if it has a parent, which matches how resolve()
  // reads them when the document is built again.
  for (const GameObject* r : roots) ctx.index(r, r->name());
  Json objs = Json::array();
  for (const GameObject* r : roots) objs.push_back(saveObject(r, ctx));
  Json doc = Json::object();
  doc["objects"] = std::move(objs);
  return doc;
}

}  // namespace ts
