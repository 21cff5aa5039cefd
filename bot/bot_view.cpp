/*
 * Answers the bot's questions about the level by reading the live scene at the moment of each
 * call; no answer is kept between calls. The hero's state is the base of much of the rest: the
 * objective's minimap search, the enemies and the health packs all measure from its position, and
 * the last two then need a clear ray from its eyes. Where the controller, the hero or an engine
 * system is absent, the answers fall back to empty or default values, so the bot can ask at any
 * time.
 */
#include "bot/bot_view.h"

#include <algorithm>
#include <cctype>

#include "combat/base_behaviour.h"
#include "combat/health_manager.h"
#include "combat/health_pack.h"
#include "combat/player_controller.h"
#include "combat/shooting_behaviour.h"
#include "flow/game_manager.h"
#include "flow/game_tutorial.h"
#include "flow/kiv_game_controller.h"
#include "heroes/roster.h"
#include "platform/core/engine.h"
#include "platform/core/world.h"
#include "platform/kit/animal.h"
#include "platform/kit/minimap.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/body.h"
#include "platform/physics/physics_world.h"
#include "platform/render/components.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_system.h"

namespace ts {

// None leaves the switch for the shared return, which also covers a value outside the enum.
const char* botFormName(BotForm f) {
  switch (f) {
    case BotForm::Robot: return "robot";
    case BotForm::Car: return "car";
    case BotForm::Cat: return "cat";
    case BotForm::Giant: return "giant";
    case BotForm::None: break;
  }
  return "none";
}

namespace {

constexpr int kPlayerLayer = 10;
// Metres above an object's own position, the two ends of the sight ray; health packs are aimed at
// with the same chest height as enemies.
constexpr float kEyeHeight = 1.6f;
constexpr float kChestHeight = 1.1f;

bool on(const GameObject* o) { return o && !o->isDestroyed() && o->activeInHierarchy(); }

class SceneBotView final : public BotView {
 public:
  explicit SceneBotView(Engine& engine) : engine_(engine) {}

  // currentLevel counts from 1 while Levels is indexed from 0: with 5 levels, 1 to 5 are in a
  // level, 0 and 6 are not. objective() relies on this check before it indexes.
  bool inLevel() const override {
    Kiv_GameController* c = GameManager::controller();
    return c && c->currentLevel >= 1 && c->currentLevel <= static_cast<int>(c->Levels.size());
  }

  int level() const override {
    Kiv_GameController* c = GameManager::controller();
    return c ? c->currentLevel : 0;
  }

  BotObjective objective() const override {
    BotObjective out;
    Kiv_GameController* c = GameManager::controller();
    if (!inLevel()) return out;
    const Level_Data& lv = c->Levels[static_cast<size_t>(c->currentLevel - 1)];
    out.count = static_cast<int>(lv.Objectives.size());
    // GameManager's Objectives counts down what is left: 3 in the level with 1 left gives 2 done.
    // The clamp keeps the result within 0 and count if the two disagree.
    out.done = std::clamp(out.count - GameManager::Instance().Objectives, 0, out.count);
    // Counts from 1 and is capped at count, so number - 1 is a valid index once the test below has
    // ruled out 0.
    out.number = std::min(c->FinishCount, out.count);
    if (c->Game_Elements.InstructionText) out.instruction = c->Game_Elements.InstructionText->text;
    // A glowing marker of the objective itself.
    if (out.number >= 1 && out.done < out.count) {
      const GameObject* fp = lv.Objectives[static_cast<size_t>(out.number - 1)].FinishPoint.get();
      // A finish point with no MeshRenderer shows nothing to walk to, so the search goes on to the
      // minimap.
      if (on(fp) && fp->getComponent<MeshRenderer>()) {
        out.marker = fp->position();
        out.markerName = fp->name();
        return out;
      }
    }
    // Else the enemy area the minimap shows (enemies carry markers of their own).
    const BotHero h = hero();
    float best = 1e30f;
    for (MinimapMarker* m : engine_.world().findAll<MinimapMarker>()) {
      const GameObject& o = m->gameObject();
      if (!m->visible || !m->enabled() || !on(&o) || o.getComponent<BaseBehaviour>()) continue;
      const float d = glm::length(o.position() - h.position);
      if (d < best) {
        best = d;
        out.marker = o.position();
        out.markerName = o.name();
      }
    }
    if (out.marker) return out;
    // Else where the tutorial's message sends the hero (the glowing ring it names).
    if (GameTutorial* t = tutorial()) {
      const int up = t->messageUp();
      for (TutorialTrigger* z : engine_.world().findAll<TutorialTrigger>())
        if (up > 0 && z->step == up && z->tutorial.get() == t && on(&z->gameObject())) {
          out.marker = z->gameObject().position();
          out.markerName = z->gameObject().name();
        }
    }
    return out;
  }

  // No value means no timer is running; 0 means it has run out.
  std::optional<float> timeLeft() const override {
    Kiv_GameController* c = GameManager::controller();
    if (!c || !c->isTimerEnabled) return std::nullopt;
    return std::max(0.0f, c->LevelTime);
  }

  // The form is picked in order: giant first, then the car slot, else the robot. Health is filled
  // in before the body is checked, so it can be read even while the hero is changing form.
  BotHero hero() const override {
    BotHero out;
    Manager* m = Manager::Instance();
    if (!m) return out;
    PlayerStuff* p = m->hero(m->PlayerIndex);
    GameObject* body = nullptr;
    if (m->IsGiant) {
      body = m->Giant.TransformedObject.get();
      out.form = BotForm::Giant;
    } else if (p && m->CurrentType == TransformType::Car) {
      body = p->TransformedObject.get();
      // The car slot also serves the cat; an AnimalController on the body tells them apart.
      out.form = body && body->getComponent<AnimalController>() ? BotForm::Cat : BotForm::Car;
    } else if (p) {
      body = p->Player.get();
      out.form = BotForm::Robot;
    }
    if (HealthManager* hm = HealthManager::instance()) {
      out.health = hm->playerHealth;
      out.maxHealth = hm->MaxHealth;
    }
    // During a change of form the body is not to be steered by, so the form goes back to None and
    // position, heading and speed are left at their defaults.
    if (!on(body) || GameManager::Instance().isTransforming) {
      out.form = BotForm::None;
      return out;
    }
    out.present = true;
    out.position = body->position();
    Vec3 f = body->forward();
    f.y = 0.0f;
    // A body facing straight up or down has no flat direction to normalize, so +z stands in.
    out.forward = glm::length(f) > 1e-4f ? glm::normalize(f) : Vec3(0, 0, 1);
    // Degrees from +z towards +x: a forward of (1, 0, 0) gives 90.
    out.heading = glm::degrees(std::atan2(out.forward.x, out.forward.z));
    if (PhysicsBody* b = body->getComponent<PhysicsBody>()) {
      Vec3 v = b->velocity();
      // Falling or jumping does not count as speed.
      v.y = 0.0f;
      out.speed = glm::length(v);
    }
    if (out.form == BotForm::Robot)
      if (PlayerController* pc = body->getComponent<PlayerController>()) {
        out.weapon = pc->Attack == AttackType::Shoot ? BotWeapon::Gun
                     : pc->Attack == AttackType::Sword ? BotWeapon::Sword
                                                       : BotWeapon::Fists;
        out.aiming = pc->shootingMode;
      }
    return out;
  }

  BotCamera camera() const override {
    BotCamera out;
    Camera* cam = Camera::current(engine_);
    if (!cam) cam = Camera::main(engine_);
    if (!cam) return out;
    out.position = cam->gameObject().position();
    out.forward = cam->gameObject().forward();
    return out;
  }

  std::vector<BotEnemy> visibleEnemies() const override {
    std::vector<BotEnemy> out;
    const BotHero h = hero();
    if (!h.present) return out;
    for (BaseBehaviour* e : engine_.world().findAll<BaseBehaviour>()) {
      const GameObject& o = e->gameObject();
      if (e->isDead() || e->AttackState == State::Dead || !on(&o)) continue;
      const float d = glm::length(o.position() - h.position);
      // The distance is tested first, so that a ray is cast only for enemies within range.
      if (d > sightRange || !inSight(h, o)) continue;
      out.push_back({o.name(), o.position(), d, dynamic_cast<ShootingBehaviour*>(e) != nullptr});
    }
    std::sort(out.begin(), out.end(), [](const BotEnemy& a, const BotEnemy& b) { return a.distance < b.distance; });
    return out;
  }

  std::vector<Vec3> visibleHealthPacks() const override {
    // The distance is kept beside each position only to sort by, and dropped on return.
    std::vector<std::pair<float, Vec3>> found;
    const BotHero h = hero();
    if (!h.present) return {};
    for (HealthPack* p : engine_.world().findAll<HealthPack>()) {
      const GameObject& o = p->gameObject();
      if (p->tmp || !on(&o)) continue;
      const float d = glm::length(o.position() - h.position);
      if (d > sightRange || !inSight(h, o)) continue;
      found.push_back({d, o.position()});
    }
    std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<Vec3> out;
    for (auto& f : found) out.push_back(f.second);
    return out;
  }

  std::vector<BotButton> buttons() const override {
    std::vector<BotButton> out;
    UiSystem* ui = engine_.system<UiSystem>();
    for (Button* b : engine_.world().findAll<Button>()) {
      const GameObject& o = b->gameObject();
      if (!on(&o) || !b->isInteractable()) continue;
      const GroupState g = groupStateOf(o);
      // A button in a group that has faded out or takes no input is left out, since a player could
      // not press it.
      if (!g.blocksInput || g.alpha < 0.01f) continue;
      // Without a UiSystem the panel test is skipped and the button still counts.
      if (ui && ui->modalPanelAbove(o)) continue;
      out.push_back({o.name(), o.path()});
    }
    return out;
  }

  // Messages count from 1, Instruction from 0. The labels that are not empty are joined, so "Run"
  // and "Jump" give "Run | Jump".
  std::string tutorialMessage() const override {
    GameTutorial* t = tutorial();
    if (!t) return "";
    const int up = t->messageUp();
    if (up < 1 || up > static_cast<int>(t->Instruction.size())) return "";
    const GameObject* msg = t->Instruction[static_cast<size_t>(up - 1)].get();
    if (!on(msg)) return "";
    std::string text;
    for (Text* label : msg->getComponentsInChildren<Text>()) {
      if (label->text.empty()) continue;
      if (!text.empty()) text += " | ";
      text += label->text;
    }
    return text;
  }

  BotEnd end() const override {
    BotEnd out;
    Kiv_GameController* c = GameManager::controller();
    if (!c) return out;
    GameManager& gm = GameManager::Instance();
    // The loss is tested before the win, so it stands even with no objectives left. Health comes
    // before time: a hero dead as the clock reaches 0 is reported as "health", and "area" is what
    // remains when neither fits.
    if (gm.GameStatus == "Loose") {
      out.outcome = BotOutcome::Lost;
      HealthManager* hm = HealthManager::instance();
      if (hm && (hm->PlayerDead || hm->playerHealth <= 0.0f)) out.reason = "health";
      else if (c->isTimerEnabled && c->LevelTime <= 0.0f) out.reason = "time";
      else out.reason = "area";
    } else if (c->levelEnded() && gm.Objectives <= 0) {
      // Needs both the level's end and no objectives left; with only one of them the outcome keeps
      // its default.
      out.outcome = BotOutcome::Won;
      out.reason = "objectives";
    }
    return out;
  }

  std::vector<Vec3> path(Vec3 from, Vec3 to) const override {
    std::vector<Vec3> corners;
    NavSystem* nav = engine_.system<NavSystem>();
    if (!nav) return corners;
    // Has to come before the queries below, which need a built mesh.
    nav->ensureBuilt(engine_);
    // Both ends are moved onto the mesh before the search, as markers and bodies may stand off it;
    // the goal is given the wider reach, 6 against 3.
    Vec3 a = from, b = to;
    nav->samplePosition(from, 3.0f, a);
    nav->samplePosition(to, 6.0f, b);
    // Corners from a failed search are dropped, so an empty path means there is no way.
    if (!nav->findPath(a, b, corners)) corners.clear();
    return corners;
  }

 private:
  GameTutorial* tutorial() const {
    for (GameTutorial* t : engine_.world().findAll<GameTutorial>())
      if (on(&t->gameObject())) return t;
    return nullptr;
  }

  // Nothing solid between the hero's eyes and the middle of the object: the first thing a
  // ray meets (past the hero's own bodies and every trigger) belongs to it.
  bool inSight(const BotHero& h, const GameObject& target) const {
    PhysicsWorld* physics = engine_.system<PhysicsWorld>();
    // With no physics nothing can be tested, and nothing counts as seen.
    if (!physics) return false;
    const Vec3 eye = h.position + Vec3(0, kEyeHeight, 0);
    const Vec3 aim = target.position() + Vec3(0, kChestHeight, 0);
    const Vec3 d = aim - eye;
    const float len = glm::length(d);
    // Guards the division by len below.
    if (len < 1e-3f) return true;
    // The ray starts within the hero, so the hero's layer is taken out or its own body could be
    // the first hit.
    const LayerMask mask(LayerMask::all().bits & ~LayerMask::of(kPlayerLayer).bits);
    auto hit = physics->raycast(eye, d / len, len, mask, QueryTriggers::Ignore);
    // The ray ends at the aim point, so meeting nothing means the way is clear.
    if (!hit) return true;
    // The collider hit may sit on a child of the target, so the parents are climbed until the
    // target or the root is reached.
    for (const GameObject* o = hit->object(); o; o = o->parent())
      if (o == &target) return true;
    return false;
  }

  Engine& engine_;
};

}  // namespace

// The caller owns the view, which keeps a reference to the engine and so must not outlive it.
std::unique_ptr<BotView> makeSceneBotView(Engine& engine) { return std::make_unique<SceneBotView>(engine); }

}  // namespace ts
