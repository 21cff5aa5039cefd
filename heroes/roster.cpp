/*
 * Keeps one hero current by index and shows it by switching scene objects on and off. At start the
 * index comes from the hero chosen in the game state; SwapPlayer later moves it on, while
 * DoTransform and DoGiantTransform fill a Transformation with references and start it. CurrentType
 * is the state these steps share: it selects which set of bodies is switched off, searched or
 * placed, so it has to match the bodies that are on when they run. UpdateInfoOnGiant saves the
 * hero's health and calls back into the roster for the giant body; its call with false must come
 * before the one with true, which restores the saved values.
 */
#include "heroes/roster.h"

#include "flow/game_manager.h"
#include "heroes/player_health.h"
#include "heroes/transformation.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/single.h"
#include "platform/core/world.h"
#include "platform/kit/animal.h"
#include "platform/physics/physics.h"
#include "platform/ui/controls.h"

namespace ts {

namespace {
// The roster claims its slot in its create step, the level configuration only in its start step,
// so LevelManager::Instance() can still be nullptr while other components start.
Single<Manager> managerSlot{"Manager"};
Single<LevelManager> levelSlot{"LevelManager"};

// A reference that gives no object is passed over, so callers can hand in optional scene fields
// unchecked.
void setOn(const ObjectRef& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}

// The special button's click: the player's combat controller does the special attack.
// Looked up at every click, so it finds whichever hero's controller is on now.
void specialAttackClicked() {
  // The controller is found by type name and called by operation name, which keeps heroes free of
  // any include from combat. The first match ends the search; without one the click does nothing.
  for (Component* c : Engine::current().world().findAll<Component>()) {
    if (c->typeName() != "PlayerController") continue;
    c->callOperation("SpecialAttack");
    return;
  }
}
}  // namespace

// ---- Records ----

void PlayerStuff::reflect(Reflect<PlayerStuff>& r) {
  using P = PlayerStuff;
  // checkRoster quotes some of these names in its error lines, so a field renamed here has to be
  // renamed there as well.
  r.field("Name", &P::Name)
      .field("status", &P::status)
      .field("useSpecial", &P::useSpecial)
      .field("Player", &P::Player)
      .field("Camera", &P::Camera)
      .field("PlayerControls", &P::PlayerControls)
      .field("TransformedObject", &P::TransformedObject)
      .field("TransformedCamera", &P::TransformedCamera)
      .field("TransformedControls", &P::TransformedControls)
      .field("TransformAnimation", &P::TransformAnimation)
      .field("TransformScript", &P::TransformScript)
      .field("Attack", &P::Attack);
}

void GiantStuff::reflect(Reflect<GiantStuff>& r) {
  using G = GiantStuff;
  // Scene values for Player, Camera and PlayerControls last only until DoGiantTransform first
  // copies the current hero's over them.
  r.field("Name", &G::Name)
      .field("status", &G::status)
      .field("useSpecial", &G::useSpecial)
      .field("useSwapAttack", &G::useSwapAttack)
      .field("Player", &G::Player)
      .field("Camera", &G::Camera)
      .field("PlayerControls", &G::PlayerControls)
      .field("TransformedObject", &G::TransformedObject)
      .field("TransformedCamera", &G::TransformedCamera)
      .field("TransformedControls", &G::TransformedControls)
      .field("TransformAnimation", &G::TransformAnimation)
      .field("TransformScript", &G::TransformScript)
      .field("Attack", &G::Attack)
      .field("SpecialButton", &G::SpecialButton)
      .field("SwapingAttack", &G::SwapingAttack);
}

void LevelInfo::reflect(Reflect<LevelInfo>& r) {
  using L = LevelInfo;
  r.field("LevelName", &L::LevelName)
      .field("usesGiant", &L::usesGiant)
      .field("use1stRobot", &L::use1stRobot)
      .field("use2ndRobot", &L::use2ndRobot)
      .field("use3rdRobot", &L::use3rdRobot)
      .field("use4thRobot", &L::use4thRobot);
}

// ---- Manager ----

Manager* Manager::Instance() { return managerSlot.get(); }

std::string Manager::where() const { return "Manager on \"" + gameObject().path() + "\""; }

// The range test runs on the signed value, before the cast, so -1 is refused instead of turning
// into a huge index. The pointer leads into Players and must not be kept across a change of that
// vector's size.
PlayerStuff* Manager::hero(int Index) {
  if (Index < 0 || Index >= static_cast<int>(Players.size())) return nullptr;
  return &Players[static_cast<size_t>(Index)];
}

void Manager::onCreate() {
  // The first roster created stays the one; a second does nothing.
  managerSlot.claim(this);
}

void Manager::onDestroy() { managerSlot.release(this); }

// Only an empty roster counts as failure. A hero with unset parts is reported and stays playable,
// because setOn and the null tests of the later steps pass over what is missing.
bool Manager::checkRoster() {
  if (Players.empty()) {
    Log::error(where(), ": field \"Players\" is empty; there is no hero to play");
    return false;
  }
  for (size_t i = 0; i < Players.size(); ++i) {
    const PlayerStuff& p = Players[i];
    // Pairs each field's name with whether it is set, so one loop can report them all. The two
    // controls fields are not in the table, so leaving them unset gives no error line.
    const std::pair<const char*, bool> slots[] = {{"Player", static_cast<bool>(p.Player)},
                                                  {"Camera", static_cast<bool>(p.Camera)},
                                                  {"TransformedObject", static_cast<bool>(p.TransformedObject)},
                                                  {"TransformedCamera", static_cast<bool>(p.TransformedCamera)},
                                                  {"TransformScript", static_cast<bool>(p.TransformScript)}};
    for (const auto& [field, set] : slots)
      if (!set)
        Log::error(where(), ": field \"Players[", i, "].", field, "\" is not set; that part of hero ", i,
                   " is skipped");
  }
  return true;
}

// Runs at each giant press, not at start, so a missing object is logged again at every press. All
// three slots are tested before returning, which names every gap at once.
bool Manager::checkGiant() {
  bool ok = true;
  const std::pair<const char*, bool> slots[] = {{"TransformedObject", static_cast<bool>(Giant.TransformedObject)},
                                                {"TransformedCamera", static_cast<bool>(Giant.TransformedCamera)},
                                                {"TransformScript", static_cast<bool>(Giant.TransformScript)}};
  for (const auto& [field, set] : slots)
    if (!set) {
      Log::error(where(), ": field \"Giant.", field, "\" is not set; the giant button does nothing");
      ok = false;
    }
  return ok;
}

void Manager::onStart() {
  const bool hasHeroes = checkRoster();
  const int chosen = GameManager::Instance().CurrentPlayer;
  // CurrentPlayer counts from 1: a choice of 3 gives index 2. A choice of 0 gives -1, which hero()
  // refuses, and the fallback below then plays index 0.
  PlayerIndex = chosen - 1;
  if (hasHeroes && !hero(PlayerIndex)) {
    Log::error(where(), ": hero number ", chosen, " (GameManager CurrentPlayer) is not in field \"Players\" (",
               Players.size(), " heroes); hero 1 plays");
    PlayerIndex = 0;
  }
  // With no heroes the index still gets a defined value; hero(0) then returns nullptr and the
  // special button is switched off below.
  if (!hasHeroes) PlayerIndex = 0;
  DeactiveAllPlayer();
  if (hasHeroes) ActiveTransformer(PlayerIndex);
  const PlayerStuff* current = hero(PlayerIndex);
  setOn(SpecialButton, current && current->useSpecial);
  // One listener serves all heroes: a swap only shows or hides the button and must not add
  // another, or a click would attack more than once.
  if (GameObject* special = SpecialButton.get())
    if (Button* b = special->getComponent<Button>()) b->onClick.addListener(specialAttackClicked);
}

void Manager::onLateFrame() {
  // The tornado's pull and a change of form would fight over the body. Presses are read at
  // the start of a frame, so the button must follow the flag as the tornado left it at the
  // end of the last one, whichever of the two stepped first.
  if (Image* img = TransformButton.get())
    if (Button* b = img->gameObject().getComponent<Button>()) b->setInteractable(!pullingObjects);
}

// Reads CurrentType at the moment of the call, so it has to run while that still names the form
// whose bodies are on. If the form is changed first, the old bodies stay on.
void Manager::DeactiveAllPlayer() {
  switch (CurrentType) {
    case TransformType::Transformer:
      for (PlayerStuff& p : Players) {
        setOn(p.Player, false);
        setOn(p.Camera, false);
      }
      break;
    case TransformType::Car:
      for (PlayerStuff& p : Players) {
        setOn(p.TransformedObject, false);
        setOn(p.TransformedCamera, false);
      }
      break;
  }
}

// Ignores CurrentType and switches nothing off; callers clear the old bodies with
// DeactiveAllPlayer first. The index is logged before it is checked, so a refused one shows up in
// the log too.
void Manager::ActiveTransformer(int Index) {
  Log::info("i ============ ", Index);
  PlayerStuff* p = hero(Index);
  if (!p) return;
  setOn(p->Player, true);
  setOn(p->Camera, true);
}

void Manager::ActiveTransformed(int Index) {
  PlayerStuff* p = hero(Index);
  if (!p) return;
  setOn(p->TransformedObject, true);
  setOn(p->TransformedCamera, true);
}

// The second argument is the one that moves: UpdateTransform(a, b) leaves a alone and puts b at
// a's pose.
void Manager::UpdateTransform(GameObject& To, GameObject& From) {
  From.setPositionAndRotation(To.position(), To.rotation());
}

// Goes by which body is switched on, not by PlayerIndex. The result 0 is ambiguous: hero 0 is on,
// or no body of the current form is.
int Manager::CheckActive() const {
  for (size_t i = 0; i < Players.size(); ++i) {
    const PlayerStuff& p = Players[i];
    const GameObject* body = CurrentType == TransformType::Transformer ? p.Player.get()
                             : CurrentType == TransformType::Car       ? p.TransformedObject.get()
                                                                       : nullptr;
    if (body && body->activeSelf()) return static_cast<int>(i);
  }
  return 0;
}

// The result is a flag, not an index: -1 means yes, and 0 covers both another form and no robot
// being on.
int Manager::CheckActiveCHeepa() const {
  if (CurrentType != TransformType::Transformer) return 0;
  for (const PlayerStuff& p : Players)
    if (p.Player && p.Player->activeSelf()) return -1;
  return 0;
}

void Manager::SwapPlayer() {
  // Comes before the empty test, so normal speed returns even when there is no hero to swap to.
  engine().time().setTimeScale(1.0f);
  if (Players.empty()) return;

  // The old body's pose is read before it goes off and given to the new one after it
  // comes on.
  GameObject* reference = &gameObject();
  // When the index is out of range or the old body is missing, the roster's own object supplies
  // the pose.
  if (PlayerStuff* old = hero(PlayerIndex)) {
    if (CurrentType == TransformType::Transformer && old->Player) {
      reference = old->Player.get();
    } else if (CurrentType == TransformType::Car && old->TransformedObject) {
      reference = old->TransformedObject.get();
      if (PhysicsBody* body = reference->getComponent<PhysicsBody>()) velocity = body->velocity();
    }
  }
  const Vec3 position = reference->position();
  const Quat rotation = reference->rotation();

  // Wraps from the last hero to the first (an index a scene set out of range, too).
  PlayerIndex = PlayerIndex + 1 >= 0 && PlayerIndex + 1 < static_cast<int>(Players.size()) ? PlayerIndex + 1 : 0;
  // An unavailable hero sends the swap back to the first one; later heroes are not tried.
  if (!Players[static_cast<size_t>(PlayerIndex)].status) PlayerIndex = 0;
  // With three heroes and index 2 current, 2 + 1 is not below 3, so the index becomes 0. With
  // index 0 current and hero 1 unavailable it becomes 0 again, and the same hero goes off and
  // comes back on. Hero 0 is taken without a look at its status.
  PlayerStuff& next = Players[static_cast<size_t>(PlayerIndex)];
  setOn(SpecialButton, next.useSpecial);
  if (Image* img = AttackButton.get()) img->sprite = next.Attack;

  // Must precede the switching on below: it covers the new hero as well, so in the reverse order
  // the new body would end up off.
  DeactiveAllPlayer();
  if (CurrentType == TransformType::Car) {
    ActiveTransformed(PlayerIndex);
    GameObject* body = next.TransformedObject.get();
    if (!body) return;
    body->setPositionAndRotation(position, rotation);
    if (PhysicsBody* pb = body->getComponent<PhysicsBody>()) pb->setVelocity(velocity);
    // An animal body has a life value of its own, so the player's present health is copied into
    // it. A body without an AnimalController skips this.
    if (AnimalController* animal = body->getComponent<AnimalController>())
      if (PlayerHealth* h = PlayerHealth::Instance()) animal->life = h->playerHealth;
  } else if (CurrentType == TransformType::Transformer) {
    // The robot form carries over the pose only; velocity is neither read nor given here.
    ActiveTransformer(PlayerIndex);
    if (GameObject* body = next.Player.get()) body->setPositionAndRotation(position, rotation);
  }
}

void Manager::DoTransform() {
  // The hero is the one whose body is on; with none on, CheckActive gives 0 and hero 0's sequence
  // is started. Its references are handed over at every press, before the sequence starts, and no
  // body is switched here.
  PlayerStuff* p = hero(CheckActive());
  if (!p) return;
  Transformation* t = p->TransformScript.get();
  if (!t) return;
  t->TransformerPlayer = p->Player;
  t->TransformedPlayer = p->TransformedObject;
  t->TransformerCamera = p->Camera;
  t->TransformedCamera = p->TransformedCamera;
  t->TransformerControls = p->PlayerControls;
  t->TransformedControls = p->TransformedControls;
  t->DoTransform();
}

void Manager::DoGiantTransform() {
  // Tested before anything is written, so a refused press leaves buttons and references as they
  // were. It also guarantees the TransformScript pointer used below without a further test.
  if (!checkGiant()) return;
  // PlayerIndex is used instead of CheckActive because ActiveGiant switches the heroes' bodies
  // off: with hero 2 current and the giant on, CheckActive would answer 0, while PlayerIndex is
  // still 2.
  if (PlayerStuff* p = hero(PlayerIndex)) {
    Giant.Player = p->Player;
    Giant.Camera = p->Camera;
    Giant.PlayerControls = p->PlayerControls;
  }
  setOn(Giant.SpecialButton, Giant.useSpecial);
  setOn(Giant.SwapingAttack, Giant.useSwapAttack);
  Transformation* t = Giant.TransformScript.get();
  t->TransformerPlayer = Giant.Player;
  t->TransformerCamera = Giant.Camera;
  t->TransformerControls = Giant.PlayerControls;
  t->TransformedPlayer = Giant.TransformedObject;
  t->TransformedCamera = Giant.TransformedCamera;
  t->TransformedControls = Giant.TransformedControls;
  t->DoTransform();
  // Hosted here: the change object switches itself off at the end of its change, before
  // the health swap's wait is over.
  startRoutine(t->ReferenceCalling());
}

// Reached from UpdateInfoOnGiant(false). CurrentType picks the hero bodies that go off and is
// itself left unchanged.
void Manager::ActiveGiant() {
  DeactiveAllPlayer();
  setOn(Giant.TransformedObject, true);
  setOn(Giant.TransformedCamera, true);
}

// Stores the form and switches no body. Any int can be cast because the enum has a fixed 32-bit
// underlying type; 7, for example, then matches no case in DeactiveAllPlayer.
void Manager::SetEnum(int NextType) { CurrentType = static_cast<TransformType>(NextType); }

void Manager::TransformerCheepa() {
  if (CheckActiveCHeepa() != -1) return;
  LevelManager* lm = LevelManager::Instance();
  if (!lm) return;
  // Can hide the button as well as show it, since the level's flag is passed straight on. The
  // early returns above leave the button as it was.
  setOn(lm->GiantTransform, lm->giveIsGiantUse(GameManager::Instance().CurrentLevel));
}

void Manager::DeactiveGiant() {
  setOn(Giant.TransformedObject, false);
  setOn(Giant.TransformedCamera, false);
}

void Manager::reflect(Reflect<Manager>& r) {
  using M = Manager;
  // A PlayerIndex set in the scene does not survive onStart, which replaces it with the game
  // state's choice.
  r.field("Players", &M::Players)
      .field("Giant", &M::Giant)
      .field("CurrentType", &M::CurrentType)
      .field("SpecialButton", &M::SpecialButton)
      .field("AttackButton", &M::AttackButton)
      .field("TransformButton", &M::TransformButton)
      .field("TransformedSpriteToCar", &M::TransformedSpriteToCar)
      .field("TransformedSpriteToTransformer", &M::TransformedSpriteToTransformer)
      .field("PlayerIndex", &M::PlayerIndex)
      .field("attack", &M::attack)
      .field("IsGiant", &M::IsGiant)
      .field("pullingObjects", &M::pullingObjects)
      .field("velocity", &M::velocity);
  r.op("SwapPlayer", &M::SwapPlayer)
      .op("DoTransform", &M::DoTransform)
      .op("DoGiantTransform", &M::DoGiantTransform)
      .op("ActiveGiant", &M::ActiveGiant)
      .op("SetEnum", &M::SetEnum)
      .op("TransformerCheepa", &M::TransformerCheepa)
      .op("DeactiveGiant", &M::DeactiveGiant);
}

// ---- LevelManager ----

LevelManager* LevelManager::Instance() { return levelSlot.get(); }

std::string LevelManager::where() const { return "LevelManager on \"" + gameObject().path() + "\""; }

void LevelManager::onStart() {
  levelSlot.claim(this);
  // Hidden from the start; TransformerCheepa is what shows the giant button, once a robot is on
  // and the level allows it.
  setOn(GiantTransform, false);
  setOn(SpecialAttackGiant, false);
  const int level = GameManager::Instance().CurrentLevel;
  // Only reports. giveIsGiantUse repeats the same range test, so such a level simply gets no
  // giant.
  if (level < 1 || level > static_cast<int>(Levels.size()))
    Log::error(where(), ": level ", level, " (GameManager CurrentLevel) has no entry in field \"Levels\" (",
               Levels.size(), " entries); the giant is not used in it");
  if (!Reference) {
    Log::error(where(), ": field \"Reference\" is not set; the roster of the scene is used");
    Reference = Manager::Instance();
  }
  if (!HealthReference) {
    Log::error(where(), ": field \"HealthReference\" is not set; the health component of the scene is used");
    HealthReference = PlayerHealth::Instance();
  }
}

void LevelManager::onDestroy() { levelSlot.release(this); }

// Levels count from 1: level 3 reads Levels[2], and with five entries both 0 and 6 give false.
bool LevelManager::giveIsGiantUse(int currentLevel) const {
  if (currentLevel < 1 || currentLevel > static_cast<int>(Levels.size())) return false;
  return Levels[static_cast<size_t>(currentLevel - 1)].usesGiant;
}

void LevelManager::UpdateInfoOnGiant(bool revert) {
  // The health component may start after this one: look again when the field was empty.
  if (!HealthReference) HealthReference = PlayerHealth::Instance();
  if (!Reference) Reference = Manager::Instance();
  PlayerHealth* h = HealthReference.get();
  // Saving must happen once per giant form: a second call with false before one with true would
  // store the giant's 1000 as the hero's health and maximum.
  if (!revert) {
    if (h) {
      // Both values are saved before the overwrite, because SetHealthValue also replaces
      // MaxHealth. A hero with 60 of 100 is saved as 60 and 100, and the component then holds 1000
      // of 1000.
      health = h->playerHealth;
      maxhealth = h->MaxHealth;
      h->playerHealth = kGiantHealth;
      h->SetHealthValue();
      Log::info("giant health: ", kGiantHealth, " (the hero had ", health, " of ", maxhealth, ")");
    }
    // Outside the health test, so the giant body comes on even in a scene without a health
    // component.
    if (Manager* m = Reference.get()) m->ActiveGiant();
    setOn(CarTransform, false);
  } else if (h) {
    // SetHealthValue copies playerHealth into MaxHealth, so the saved maximum goes in first. For
    // 60 of 100, the component gets 100, the maximum becomes 100, and then the health drops to 60;
    // starting with 60 would leave a maximum of 60.
    h->playerHealth = maxhealth;
    h->SetHealthValue();
    // The bar stays full until the health next changes.
    h->playerHealth = health;
    Log::info("giant health: back to ", health, " of ", maxhealth);
  }
}

void LevelManager::TaskComplete() { GameManager::Instance().TaskComplete(); }

void LevelManager::reflect(Reflect<LevelManager>& r) {
  using L = LevelManager;
  // Reference and HealthReference may be left empty in the scene: onStart and UpdateInfoOnGiant
  // fill them from the instances in play.
  r.field("Levels", &L::Levels)
      .field("Reference", &L::Reference)
      .field("HealthReference", &L::HealthReference)
      .field("GiantTransform", &L::GiantTransform)
      .field("SwapButton", &L::SwapButton)
      .field("CarTransform", &L::CarTransform)
      .field("SwapAttack", &L::SwapAttack)
      .field("SpecialAttackGiant", &L::SpecialAttackGiant)
      .field("health", &L::health)
      .field("maxhealth", &L::maxhealth);
  r.op("UpdateInfoOnGiant", &L::UpdateInfoOnGiant).op("TaskComplete", &L::TaskComplete);
}

}  // namespace ts
