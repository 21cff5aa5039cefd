/*
 * Rotates through the apps of one XML catalogue and opens the store link of the one on screen. The
 * first request for a developer's catalogue parses it into a run-wide map, and later requests get
 * the same list. onStart hides the panel when there is nothing to show, otherwise it schedules
 * RepeatPromo, which fills the widgets, builds the link and moves `index` on. OpenPromoGame
 * depends on the position RepeatPromo left in `shown_`, so it does nothing before the first app is
 * up.
 */
#include "flow/kiv_cross_promotion.h"

#include <pugixml.hpp>

#include <map>

#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/resources.h"
#include "platform/core/single.h"

namespace ts {

namespace {

const char* const kDevelopersFolder = "CrossPromotion/Developers/";
const char* const kIconsFolder = "CrossPromotion/Icons/";

struct Catalogue {
  // Set once a read was tried, even if it failed; `games` is then empty.
  bool read = false;
  std::string file;  // for messages
  std::vector<Games> games;
};
// Every catalogue read in this run, by developer; shared by all promotions.
struct PromoCatalogues {
  // Map nodes stay put when other developers are added, so references returned by PromoGames stay
  // valid.
  std::map<Developers, Catalogue> byDeveloper;
};
Single<PromoCatalogues> cataloguesSlot{"PromoCatalogues"};

// For "\n  Kite \n" the first kept character is at 3 and the last at 6, so 6 - 3 + 1 = 4
// characters remain. Text of nothing but blanks becomes "".
std::string trimmed(const char* text) {
  std::string s(text);
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

void readCatalogue(Developers developer, Catalogue& cat) {
  // Marked before any early return, so a missing or broken file is tried and warned about once,
  // not on every request.
  cat.read = true;
  Resources& res = Engine::current().resources();
  const std::string member = enumName(developer);
  const std::string path = kDevelopersFolder + member;
  // The expected path, so the warning below can name a file even when none was resolved.
  cat.file = (res.resourcesDir() / (path + ".xml")).string();
  const auto file = res.resolve(path, {".xml"});
  const auto text = file ? readFile(*file) : std::nullopt;
  if (!text) {
    Log::warn("Cross promotion: catalogue \"", cat.file, "\" not found; no promotion is shown");
    return;
  }
  cat.file = file->string();
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(text->data(), text->size());
  if (!parsed) {
    Log::warn("Cross promotion: catalogue \"", cat.file, "\" is not valid XML (at byte ", parsed.offset, ": ",
              parsed.description(), "); no promotion is shown");
    return;
  }
  // The root is the last element at the top level; other nodes after it are stepped over. With no
  // element at all `list` is a null node, its loop runs zero times and the empty-catalogue warning
  // follows.
  pugi::xml_node list = doc.last_child();
  while (list && list.type() != pugi::node_element) list = list.previous_sibling();
  int entry = 0;
  for (pugi::xml_node app : list.children()) {
    if (app.type() != pugi::node_element) continue;
    // Counted before the checks, so left-out apps keep their number: if the second of three has no
    // name, the third is games[1] with entry 3.
    ++entry;
    Games g;
    g.entry = entry;
    g.Name = trimmed(app.child("name").text().get());
    g.BundleID = trimmed(app.child("bundleid").text().get());
    g.AppID = trimmed(app.child("appid").text().get());
    // pugixml gives "" for an absent child, so absent and blank look alike here. An empty AppID is
    // accepted.
    const char* missing = g.Name.empty() ? "name" : g.BundleID.empty() ? "bundleid" : nullptr;
    if (missing) {
      Log::warn("Cross promotion: catalogue \"", cat.file, "\", app ", entry, ": \"", missing,
                "\" is missing or empty; the app is left out");
      continue;
    }
    // An identifier that is no package id never names a file either; its link is refused
    // when opened.
    if (Kiv_CrossPromotion::isPackageId(g.BundleID)) {
      const std::string icon = kIconsFolder + member + "/" + g.BundleID;
      if (res.resolve(icon, {".png"})) g.Icon = res.load<Sprite>(icon);
      else Log::warn("Cross promotion: catalogue \"", cat.file, "\", app ", entry, " (\"", g.Name, "\"): icon \"", icon,
                     ".png\" not found; shown without an icon");
    }
    cat.games.push_back(std::move(g));
  }
  if (cat.games.empty()) {
    Log::warn("Cross promotion: catalogue \"", cat.file, "\" holds no apps; no promotion is shown");
    return;
  }
  Log::info("Cross promotion: ", cat.games.size(), " apps read from \"", cat.file, "\"");
}

Catalogue& catalogue(Developers developer) {
  Catalogue& cat = cataloguesSlot->byDeveloper[developer];
  if (!cat.read) readCatalogue(developer, cat);
  return cat;
}

void show(const ObjectRef& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}

}  // namespace

const std::vector<Games>& Kiv_CrossPromotion::PromoGames(Developers developer) { return catalogue(developer).games; }

bool Kiv_CrossPromotion::Initialized(Developers developer) {
  // Peeks so that asking neither creates the map nor reads a file. A failed read also counts as
  // read.
  const PromoCatalogues* all = cataloguesSlot.peek();
  if (!all) return false;
  auto it = all->byDeveloper.find(developer);
  return it != all->byDeveloper.end() && it->second.read;
}

bool Kiv_CrossPromotion::isPackageId(const std::string& bundleId) {
  if (bundleId.empty()) return false;
  for (char c : bundleId) {
    // Without '/', '&' or '?' an id can neither add a folder to the icon path nor a parameter to
    // the store link.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
    if (!ok) return false;
  }
  return true;
}

void Kiv_CrossPromotion::onStart() {
  const std::vector<Games>& games = PromoGames(Developr);
  if (!EnabePromotion || games.empty()) {
    show(PromotionPanel, false);
    return;
  }
  // Written as a negation so that NaN is replaced too.
  if (!(RepeatRate > 0.0f)) {
    Log::warn("Kiv_CrossPromotion on \"", gameObject().path(), "\": field \"RepeatRate\" is ", RepeatRate,
              "; it must be above 0 seconds, 5 is used");
    RepeatRate = 5.0f;
  }
  invokeRepeating("RepeatPromo", 1.0f, RepeatRate);
  show(PromotionPanel, true);
  show(BannerPanel, PromoType == Promo::Banner);
  show(FramePanel, PromoType == Promo::Frame);
}

void Kiv_CrossPromotion::RepeatPromo() {
  const std::vector<Games>& games = PromoGames(Developr);
  if (games.empty()) return;
  // `index` is a public field, so it may hold a position outside the catalogue.
  if (index < 0 || index >= static_cast<int>(games.size())) index = 0;
  const Games& g = games[static_cast<size_t>(index)];
  promoName = g.Name;
  if (PromoType == Promo::Frame) {
    // A null icon is assigned as well, so the previous app's picture does not stay beside the new
    // link.
    if (Image* im = Icon_frame.get()) im->sprite = g.Icon;
  } else {
    if (Image* im = Icon_banner.get()) im->sprite = g.Icon;
    if (Text* t = Name_banner.get()) t->setText(g.Name);
  }
  promoLink = std::string(kStoreAddress) + g.BundleID;
  // Kept apart from `index`, which already points at the next app: with three apps, showing
  // position 2 leaves shown_ at 2 and index at 0.
  shown_ = index;
  index = (index + 1) % static_cast<int>(games.size());
}

void Kiv_CrossPromotion::OpenPromoGame() {
  const std::vector<Games>& games = PromoGames(Developr);
  if (shown_ < 0 || shown_ >= static_cast<int>(games.size())) return;  // nothing on display yet
  const Games& g = games[static_cast<size_t>(shown_)];
  if (!isPackageId(g.BundleID)) {
    Log::warn("Cross promotion: catalogue \"", catalogue(Developr).file, "\", app ", g.entry, " (\"", g.Name,
              "\"): bundle id \"", g.BundleID,
              "\" may hold only letters, digits, '.' and '_'; its store link is not opened");
    return;
  }
  engine().application().openURL(promoLink);
}

void Kiv_CrossPromotion::reflect(Reflect<Kiv_CrossPromotion>& r) {
  using C = Kiv_CrossPromotion;
  r.field("EnabePromotion", &C::EnabePromotion)
      .field("Developr", &C::Developr)
      .field("PromoType", &C::PromoType)
      .field("RepeatRate", &C::RepeatRate)
      .field("PromotionPanel", &C::PromotionPanel)
      .field("BannerPanel", &C::BannerPanel)
      .field("FramePanel", &C::FramePanel)
      .field("Icon_banner", &C::Icon_banner)
      .field("Icon_frame", &C::Icon_frame)
      .field("Name_banner", &C::Name_banner);
  // Must match the name onStart passes to invokeRepeating.
  r.op("RepeatPromo", &C::RepeatPromo);
  r.op("OpenPromoGame", &C::OpenPromoGame);
}

}  // namespace ts
