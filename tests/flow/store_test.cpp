// The coin store, the cross promotion and the offer wall through the real loop: small
// scenes, the save file in a temporary data directory, and promotion catalogues in a
// temporary copy of the data folder where a test needs its own.

#include <cstdlib>
#include <fstream>

#include "tests/flow/flow_fixture.h"

namespace ts::test {
namespace {

namespace fs = std::filesystem;

// A store with two items and two offer walls. The first item costs 150 coins, gives 30 and has an
// icon; the second has a null icon and a key for which the tests register no receiver. Wall A owns
// the panel Canvas/Offers, and wall B has none. The expected numbers in the tests below come from
// these fields.
const char* const kStoreScene = R"({"format": "titanshift-scene", "version": 1, "objects": [
 {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
  {"name": "Store", "components": [{"type": "RectTransform"}, {"type": "Kiv_StoreManager", "fields": {
     "Coins": "Canvas/Store/Coins",
     "VirtualItems": [
       {"Name": "Ammo Pack", "ItemKey": "Bullets", "Price": 150, "AmountToGive": 30, "Icon": "ui/disc",
        "ItemButton": "Canvas/Store/Item0"},
       {"Name": "Mystery Box", "ItemKey": "Mystery", "Price": 10, "AmountToGive": 1, "Icon": null,
        "ItemButton": "Canvas/Store/Item1"}]}}],
   "children": [
    {"name": "Coins", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
    {"name": "Item0", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}], "children": [
      {"name": "Name", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
      {"name": "Price", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
      {"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
    {"name": "Item1", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}], "children": [
      {"name": "Name", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
      {"name": "Price", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
      {"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}]},
  {"name": "Offers", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
 {"name": "OfferWallA", "components": [{"type": "Kiv_OfferWall", "fields": {"OfferWall": "Canvas/Offers"}}]},
 {"name": "OfferWallB", "components": [{"type": "Kiv_OfferWall", "fields": {"OfferWall": null}}]}]})";

// Fixture for the store tests. The usual order is writeSaveWithCoins(), receiveBullets(),
// openStore(): the save must be on disk and the receiver registered before the store starts and a
// button is clicked.
class StoreTest : public FlowTest {
 protected:
  // Saves a record with `coins` as the player's file, as a previous run would have.
  void writeSaveWithCoins(int coins) {
    // Writes the coins through the game's own saving and then drops the record and the game
    // manager's state. If they stayed in memory, the store would find the coins there and reading
    // the save would go untested.
    SaveData::Instance.set(std::make_shared<SaveData>());
    SaveData::Instance->Coins = coins;
    Kiv_SaveLoad::SaveProgress();
    SaveData::Instance.reset();
    GameManager::resetForNewRun();
  }
  // Returns null when the scene fails to load. The step lets the store's start-up run, so the
  // buttons are filled when the caller gets it.
  Kiv_StoreManager* openStore() {
    if (!loadSceneText(kStoreScene)) return nullptr;
    step();
    return obj("Canvas/Store")->getComponent<Kiv_StoreManager>();
  }
  Button* itemButton(int i) { return obj("Canvas/Store/Item" + std::to_string(i))->getComponent<Button>(); }
  // Takes "Bullets" into a counter.
  int* receiveBullets(bool accept = true) {
    // The counter is shared between the receiver and the fixture, so the receiver never writes to
    // freed memory, whichever of the two goes first.
    auto count = std::make_shared<int>(0);
    // The return value is the receiver's answer to the store: false refuses the item, and the
    // store then keeps the coins as they were.
    StoreItemReceivers::Instance().set("Bullets", [count, accept](int amount) {
      if (accept) *count += amount;
      return accept;
    });
    // Keeps the counter alive for the raw pointer handed back. Another call replaces it, so a
    // pointer from an earlier call should not be used any more.
    bullets_ = count;
    return count.get();
  }
  std::shared_ptr<int> bullets_;
};

TEST_F(StoreTest, StartFillsTheButtonsAndTheBalanceFollowsTheSave) {
  writeSaveWithCoins(420);
  ASSERT_TRUE(openStore());
  EXPECT_TRUE(GameManager::Instance().Initialized) << "the store reads the save when it runs first";
  EXPECT_EQ(text("Canvas/Store/Item0/Name"), "Ammo Pack");
  EXPECT_EQ(text("Canvas/Store/Item0/Price"), "150");
  EXPECT_EQ(text("Canvas/Store/Item1/Price"), "10");
  EXPECT_TRUE(obj("Canvas/Store/Item0/Icon")->getComponent<Image>()->sprite);
  EXPECT_EQ(text("Canvas/Store/Coins"), "420");
  // Written straight into the record with nothing told to the store, so the new text can come only
  // from the store looking again.
  SaveData::Instance->Coins = 75;
  step();
  EXPECT_EQ(text("Canvas/Store/Coins"), "75") << "the balance is refreshed after every frame";
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
}

// The cases sit around the price of 150: 149 is one coin short and buys nothing, 150 is just
// enough and leaves 0, and 400 leaves 250. A sale hands over 30 bullets.
TEST_F(StoreTest, BuyingTakesThePriceOnlyWithEnoughCoinsAndHandsTheItemOver) {
  struct Case {
    int coins;
    int coinsAfter;
    int bulletsAfter;
  } cases[] = {{100, 100, 0}, {149, 149, 0}, {150, 0, 30}, {400, 250, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coins);
    // Clears what the previous case left, before the new save is written and a receiver with a
    // counter at 0 is registered.
    freshRun();
    writeSaveWithCoins(c.coins);
    const int* bullets = receiveBullets();
    ASSERT_TRUE(openStore());
    // Taken after the store has opened, so anything written during start-up is already in it and a
    // difference can come only from the click.
    const std::string before = savedText();
    // The click succeeds even without enough coins: the button stays usable, and the purchase
    // itself turns the player down.
    EXPECT_TRUE(itemButton(0)->click());
    step();
    EXPECT_EQ(SaveData::Instance->Coins, c.coinsAfter);
    EXPECT_EQ(*bullets, c.bulletsAfter);
    EXPECT_EQ(text("Canvas/Store/Coins"), std::to_string(c.coinsAfter));
    // Equal balances mark the cases where nothing was sold, since a sale takes 150 coins.
    if (c.coinsAfter == c.coins) {
      EXPECT_EQ(savedText(), before) << "nothing bought, nothing saved";
    } else {
      EXPECT_EQ(savedJson()["Coins"], c.coinsAfter);
      // The next run reads the spent balance back, digest intact.
      freshRun();
      // LoadProgress() starts from a new record, so the balance checked next can have come only
      // from the file.
      SaveData::Instance.set(std::make_shared<SaveData>());
      Kiv_SaveLoad::LoadProgress();
      EXPECT_EQ(SaveData::Instance->Coins, c.coinsAfter);
      EXPECT_FALSE(log->hasWarning("Save file modification detected"));
    }
  }
}

TEST_F(StoreTest, AnItemNothingReceivesIsNotSoldAndTheCoinsAreKept) {
  writeSaveWithCoins(500);
  receiveBullets(false);  // the bullets' owner refuses them just now
  ASSERT_TRUE(openStore());
  // Three failed purchases follow, and one comparison at the end covers them all: neither the
  // balance nor the save file may have changed.
  const std::string before = savedText();
  itemButton(1)->click();  // "Mystery": no receiver at all
  EXPECT_EQ(log->count(LogLevel::Warning, "nothing in the game receives \"Mystery\""), 1) << log->dump();
  EXPECT_TRUE(log->hasWarning("Mystery Box"));
  // 500 coins are plenty for the price of 150, so the refusal comes from the receiver. It is
  // logged as information, whereas a missing receiver is a warning.
  itemButton(0)->click();
  EXPECT_TRUE(log->hasInfo("could not be handed over"));
  // The scene has items 0 and 1. An index past the end must be reported and ignored, not used to
  // reach into the list.
  obj("Canvas/Store")->getComponent<Kiv_StoreManager>()->PurchaseVirtualItem(7);
  EXPECT_TRUE(log->hasWarning("no item 7"));
  EXPECT_EQ(SaveData::Instance->Coins, 500);
  EXPECT_EQ(savedText(), before);
}

TEST_F(StoreTest, CloseStoreRestoresTimeAndSoundAndHidesTheStore) {
  Kiv_StoreManager* store = openStore();
  ASSERT_TRUE(store);
  // Time and sound are both moved away from their normal state first; otherwise the checks after
  // closing would pass even if CloseStore did nothing.
  engine().time().setTimeScale(0.0f);
  Audio::setPaused(true);
  EXPECT_TRUE(store->callOperation("CloseStore"));
  EXPECT_EQ(engine().time().timeScale(), 1.0f);
  EXPECT_FALSE(Audio::paused());
  EXPECT_FALSE(shown("Canvas/Store"));
}

TEST_F(StoreTest, TheOfferWallStartsHiddenAndCancelClosesIt) {
  ASSERT_TRUE(openStore());
  // The scene does not mark the panel inactive, so hiding it is the work of the wall's start-up.
  EXPECT_FALSE(shown("Canvas/Offers"));
  ASSERT_TRUE(Kiv_OfferWall::Instance());
  EXPECT_EQ(&Kiv_OfferWall::Instance()->gameObject(), obj("OfferWallA")) << "the first one created";
  obj("Canvas/Offers")->setActive(true);
  engine().time().setTimeScale(0.0f);
  Kiv_OfferWall::Instance()->Cancel();
  EXPECT_FALSE(shown("Canvas/Offers"));
  EXPECT_EQ(engine().time().timeScale(), 1.0f);
  obj("OfferWallB")->getComponent<Kiv_OfferWall>()->Cancel();  // no panel: only the time scale
  // The step lets the destruction take effect. Wall B still exists at that point, yet Instance()
  // becomes null and does not move on to it.
  world().destroy(obj("OfferWallA"));
  step();
  EXPECT_EQ(Kiv_OfferWall::Instance(), nullptr);
}

// ---- Cross promotion ----

std::string promoScene(const std::string& fields) {
  // The fields are spliced in behind a trailing comma, as the last members of the JSON object.
  // They must therefore be one or more complete members, with no comma at either end; an empty
  // string would leave the comma dangling.
  return R"({"format": "titanshift-scene", "version": 1, "objects": [
 {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
  {"name": "Promotion", "children": [
    {"name": "Banner", "children": [
      {"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
      {"name": "Name", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
    {"name": "Frame", "children": [
      {"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}]}]},
 {"name": "Promoter", "components": [{"type": "Kiv_CrossPromotion", "fields": {
   "PromotionPanel": "Canvas/Promotion", "BannerPanel": "Canvas/Promotion/Banner",
   "FramePanel": "Canvas/Promotion/Frame", "Icon_banner": "Canvas/Promotion/Banner/Icon",
   "Icon_frame": "Canvas/Promotion/Frame/Icon", "Name_banner": "Canvas/Promotion/Banner/Name", )" +
         fields + R"(}}]}]})";
}

// Three apps, so that a fourth change shows the list starting over. The XML declaration and the
// comment are there for the reader to get past before the entries.
const char* const kThreeApps = R"(<?xml version="1.0"?>
<!-- test catalogue -->
<games>
  <game><name>First</name><bundleid>org.test.first</bundleid><appid>1</appid></game>
  <game><name>Second</name><bundleid>org.test.second</bundleid><appid>2</appid></game>
  <game><name>Third</name><bundleid>org.test.third</bundleid><appid>3</appid></game>
</games>
)";

// Fixture for the promotion. useCatalogue() builds a data folder and an engine on it, so it must
// come before promotion(), which loads its scene into the current engine. A test that skips it
// works with the committed catalogue.
class PromotionTest : public FlowTest {
 protected:
  // A copy of the data folder whose only catalogue is "CrossPromotion/Developers/<member>"
  // with `xml` (none when null), and icons for the bundle ids `icons`.
  void useCatalogue(const std::string& member, const char* xml, const std::vector<std::string>& icons = {}) {
    const fs::path real = defaultDataRoot();
    // A new folder for each call, "data1", "data2" and so on, so a test that loops over catalogues
    // never meets the files of the round before.
    const fs::path root = tmp / ("data" + std::to_string(++copies_));
    fs::create_directories(root / "resources");
    // Entries are linked rather than copied. "resources" and, inside it, "CrossPromotion" are left
    // out and made as real folders, because the test writes below them and a link would lead those
    // writes into the real data folder.
    for (const auto& e : fs::directory_iterator(real))
      if (e.path().filename() != "resources") fs::create_directory_symlink(e.path(), root / e.path().filename());
    for (const auto& e : fs::directory_iterator(real / "resources"))
      if (e.path().filename() != "CrossPromotion")
        fs::create_directory_symlink(e.path(), root / "resources" / e.path().filename());
    fs::create_directories(root / "resources/CrossPromotion/Developers");
    fs::create_directories(root / "resources/CrossPromotion/Icons" / member);
    // Remembered so that tests can rewrite the file later or look for its path in a warning.
    catalogueFile = root / "resources/CrossPromotion/Developers" / (member + ".xml");
    // Without xml no file is made at all, which is the "not found" case and differs from an empty
    // catalogue.
    if (xml) std::ofstream(catalogueFile) << xml;
    for (const std::string& b : icons)
      fs::copy_file(real / "resources/ui/disc.png", root / "resources/CrossPromotion/Icons" / member / (b + ".png"));
    // The data root is fixed when an engine is made, so the new folder needs a new engine, and
    // that engine needs its services installed again.
    EngineConfig cfg;
    cfg.dataRoot = root;
    makeEngine(cfg);
    installServices();
  }
  // Loads a scene with one promoter and steps once so that it starts. A pointer from an earlier
  // call belongs to the earlier scene and must not be used afterwards.
  Kiv_CrossPromotion* promotion(const std::string& fields) {
    if (!loadSceneText(promoScene(fields))) return nullptr;
    step();
    return obj("Promoter")->getComponent<Kiv_CrossPromotion>();
  }
  fs::path catalogueFile;

 private:
  // Numbers the data folders; raised before use, so the first is 1.
  int copies_ = 0;
};

TEST_F(PromotionTest, TheBannerShowsTheAppsInOrderFromOneSecondOnEveryRepeatRate) {
  useCatalogue("KivStudio", kThreeApps, {"org.test.first", "org.test.second", "org.test.third"});
  Kiv_CrossPromotion* p = promotion(R"("Developr": "KivStudio", "PromoType": "Banner", "RepeatRate": 2)");
  ASSERT_TRUE(p);
  EXPECT_TRUE(shown("Canvas/Promotion/Banner"));
  EXPECT_FALSE(shown("Canvas/Promotion/Frame"));
  EXPECT_EQ(p->promoName, "");
  play(0.9f);
  EXPECT_EQ(p->promoName, "") << "the first app comes one second after the start";
  std::vector<std::string> seen;
  // This brings the time to 1.1 seconds, just past the first app at 1. The loop then looks at 3.1,
  // 5.1 and 7.1, one tenth after the changes at 3, 5 and 7, so small rounding in the frame times
  // does not matter.
  play(0.2f);
  seen.push_back(p->promoName);
  EXPECT_EQ(text("Canvas/Promotion/Banner/Name"), "First");
  EXPECT_EQ(p->promoLink, "market://details?id=org.test.first");
  EXPECT_TRUE(obj("Canvas/Promotion/Banner/Icon")->getComponent<Image>()->sprite);
  for (int i = 0; i < 3; ++i) {
    play(2.0f);
    seen.push_back(p->promoName);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"First", "Second", "Third", "First"}));
  EXPECT_EQ(log->count(LogLevel::Warning), 0) << log->dump();
}

TEST_F(PromotionTest, TheFrameLayoutShowsOnlyTheIconAndADisabledPromotionStaysHidden) {
  Kiv_CrossPromotion* p = promotion(R"("Developr": "KivStudio", "PromoType": "Frame")");
  ASSERT_TRUE(p);
  EXPECT_TRUE(shown("Canvas/Promotion/Frame"));
  EXPECT_FALSE(shown("Canvas/Promotion/Banner"));
  play(1.1f);
  EXPECT_EQ(p->promoName, "Gear Garden") << "the committed catalogue's first app";
  EXPECT_TRUE(obj("Canvas/Promotion/Frame/Icon")->getComponent<Image>()->sprite) << "its committed icon";
  // The banner's text exists in this scene too, and the frame layout must leave it untouched.
  EXPECT_EQ(text("Canvas/Promotion/Banner/Name"), "");
  EXPECT_EQ(log->count(LogLevel::Warning), 0) << log->dump();

  p = promotion(R"("Developr": "KivStudio", "EnabePromotion": false)");
  ASSERT_TRUE(p);
  EXPECT_FALSE(shown("Canvas/Promotion"));
  // Twice the one second after which a running promotion would have shown its first app.
  play(2.0f);
  EXPECT_EQ(p->promoName, "");
}

TEST_F(PromotionTest, TheCatalogueIsReadOncePerRunForEveryPromotion) {
  useCatalogue("KivStudio", kThreeApps);
  ASSERT_TRUE(promotion(R"("Developr": "KivStudio", "RepeatRate": 1)"));
  // Another promoter made from code, so the catalogue is wanted again while the first one is still
  // in the scene.
  GameObject* second = world().createObject("Second");
  auto* p2 = second->addComponent<Kiv_CrossPromotion>();
  p2->RepeatRate = 1.0f;
  step();
  EXPECT_TRUE(Kiv_CrossPromotion::Initialized(Developers::KivStudio));
  // The file changes on disk; the run keeps what it read.
  std::ofstream(catalogueFile) << "<games/>";
  ASSERT_TRUE(promotion(R"("Developr": "KivStudio", "RepeatRate": 1)"));
  // With a rate of 1 the apps change at 1 and 2 seconds, so 2.1 shows the second entry. That also
  // proves the old list is in use, as the file on disk now holds no games.
  play(2.1f);
  EXPECT_EQ(obj("Promoter")->getComponent<Kiv_CrossPromotion>()->promoName, "Second");
  EXPECT_EQ(Kiv_CrossPromotion::PromoGames(Developers::KivStudio).size(), 3u);
  // One line in the log for all the promoters above, the one from the reloaded scene included.
  EXPECT_EQ(log->count(LogLevel::Info, "apps read from"), 1) << log->dump();
  EXPECT_FALSE(log->hasWarning("holds no apps"));
}

// The last case has an entry without a bundle id: such an entry is left out, and a catalogue with
// nothing left counts as one without apps.
TEST_F(PromotionTest, AMissingOrBadCatalogueWarnsNamingTheFileAndShowsNoPromotion) {
  struct Case {
    const char* xml;
    const char* warning;
  } cases[] = {
      {nullptr, "not found"},
      {"<games><game><name>Cut</name>", "is not valid XML"},
      {"<games>\n</games>", "holds no apps"},
      {"<games><game><appid>1</appid></game></games>", "holds no apps"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    // A catalogue is read once in a run, so without a fresh run the second case would get the
    // result of the first.
    freshRun();
    useCatalogue("PaperKite", c.xml);
    Kiv_CrossPromotion* p = promotion(R"("Developr": "PaperKite")");
    ASSERT_TRUE(p);
    // The closing quote between path and text ties the message to this very file, and the count of
    // 1 means the problem is not repeated.
    EXPECT_EQ(log->count(LogLevel::Warning, catalogueFile.string() + "\" " + c.warning), 1) << log->dump();
    EXPECT_FALSE(shown("Canvas/Promotion"));
    play(3.0f);
    EXPECT_EQ(p->promoName, "");
    // With no app on display the call must do nothing, so the list of opened addresses stays
    // empty.
    p->OpenPromoGame();
    EXPECT_TRUE(engine().application().openedUrls().empty());
    EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
    log->clear();
  }
}

TEST_F(PromotionTest, OnlyAPlainPackageIdIsOpenedAndABadOneIsRefusedNamingTheEntry) {
  // One entry with a plain id, one whose id holds spaces and punctuation, and one with no id at
  // all. The last is dropped while reading; the second is still displayed and is refused at the
  // moment its link would be opened.
  useCatalogue("CobaltFox", R"(<games>
  <game><name>Good</name><bundleid>org.test.good_one</bundleid><appid>1</appid></game>
  <game><name>Sneaky</name><bundleid>x; rm -rf ~ --help</bundleid><appid>2</appid></game>
  <game><name>Nameless Link</name><appid>3</appid></game>
</games>)",
               {"org.test.good_one"});
  Kiv_CrossPromotion* p = promotion(R"("Developr": "CobaltFox", "RepeatRate": 1)");
  ASSERT_TRUE(p);
  // Entries are numbered from 1 in file order, so this names the third one.
  EXPECT_TRUE(log->hasWarning("app 3: \"bundleid\" is missing or empty; the app is left out")) << log->dump();
  p->OpenPromoGame();
  EXPECT_TRUE(engine().application().openedUrls().empty()) << "nothing on display yet";
  play(1.1f);
  ASSERT_EQ(p->promoName, "Good");
  EXPECT_TRUE(p->callOperation("OpenPromoGame"));
  // The opener's record is the URL it hands to the system's opener as its one argument.
  EXPECT_EQ(engine().application().openedUrls(), (std::vector<std::string>{"market://details?id=org.test.good_one"}));
  // The clock now stands at 2.1 seconds, past the second change.
  play(1.0f);
  ASSERT_EQ(p->promoName, "Sneaky");
  p->OpenPromoGame();
  // Still the single address from the first app; the refused one must not be recorded.
  EXPECT_EQ(engine().application().openedUrls().size(), 1u);
  EXPECT_EQ(log->count(LogLevel::Warning, "app 2 (\"Sneaky\"): bundle id \"x; rm -rf ~ --help\""), 1) << log->dump();
  EXPECT_EQ(log->count(LogLevel::Warning, "store link is not opened"), 1);
}

TEST_F(PromotionTest, TheCommittedIconsAreWhatTheGeneratorDraws) {
  if (std::system("command -v python3 > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not available";
  const fs::path repo = fs::path(TS_SOURCE_DATA_DIR).parent_path();
  // The generator draws into the temporary folder, so the committed icons it is compared with stay
  // as they are.
  const fs::path out = tmp / "icons";
  const std::string cmd = "python3 \"" + (repo / "tools/make_promo_art.py").string() + "\" \"" + out.string() +
                          "\" > \"" + (tmp / "art.out").string() + "\" 2>&1";
  // The generator's output goes to a file, errors included, so that a failing run can be explained
  // in the message.
  ASSERT_EQ(std::system(cmd.c_str()), 0) << readFile(tmp / "art.out").value_or("");
  const fs::path committed = repo / "data/resources/CrossPromotion/Icons/KivStudio";
  int icons = 0;
  // Walks the committed icons and compares bytes. An icon the generator no longer draws fails too,
  // since a missing file never equals an existing one.
  for (const auto& e : fs::directory_iterator(committed)) {
    SCOPED_TRACE(e.path().filename().string());
    EXPECT_TRUE(readFile(out / e.path().filename()) == readFile(e.path()))
        << "run tools/make_promo_art.py and commit its output";
    ++icons;
  }
  // The loop cannot notice an icon that was drawn but never committed; comparing the two counts
  // does.
  EXPECT_EQ(icons, static_cast<int>(std::distance(fs::directory_iterator(out), fs::directory_iterator())));
}

}  // namespace
}  // namespace ts::test
