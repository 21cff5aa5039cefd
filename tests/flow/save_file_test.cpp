// The save file: its form, the digest, tamper detection, the last good copy and the mended
// failure cases.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "tests/flow/flow_fixture.h"

namespace ts::test {
namespace {

class SaveFileTest : public FlowTest {
 protected:
  // Acts as a restart: a default record replaces the one in memory before loading, so values seen
  // afterwards come from the file, its copy or a fresh start, not from what the test set earlier.
  void freshLoad() {
    SaveData::Instance.set(std::make_shared<SaveData>());
    Kiv_SaveLoad::LoadProgress();
  }
};

TEST_F(SaveFileTest, FirstLaunchWritesAFreshRecordWithItsDigest) {
  freshLoad();
  EXPECT_TRUE(log->hasInfo("New Game Creation Successful --> " + Kiv_SaveLoad::GetSavePath()));
  EXPECT_EQ(fs::path(Kiv_SaveLoad::GetSavePath()), engine().dataDir() / "SavedGame.json");
  Json j = savedJson();
  std::vector<std::string> keys;
  for (const auto& [k, v] : j.items()) keys.push_back(k);
  // The order is part of the form, since the digest is taken over the text: the same values in
  // another order would hash differently. The digest itself comes last.
  EXPECT_EQ(keys, (std::vector<std::string>{"RemoveAds", "Level", "Coins", "XP", "players", "hashOfSaveData"}));
  EXPECT_EQ(j["Level"], 1);
  EXPECT_EQ(j["Coins"], 0);
  EXPECT_EQ(j["XP"], 0);
  EXPECT_TRUE(j["players"].is_array() && j["players"].empty());
  const std::string hash = j["hashOfSaveData"];
  // SHA-256 gives 32 bytes, which is 64 hexadecimal digits. The next check allows lowercase alone,
  // because a digest in capitals is treated as an edit.
  EXPECT_EQ(hash.size(), 64u);
  EXPECT_TRUE(std::all_of(hash.begin(), hash.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
      << hash;
}

TEST_F(SaveFileTest, DigestIsTheShaOfTheTextWithAnEmptyDigest) {
  // Known SHA-256 of "abc", lowercase, most significant digit first.
  EXPECT_EQ(Kiv_SaveLoad::HashGenerator("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  SaveData::Instance.set(std::make_shared<SaveData>(false, 3, 250, 4000,
                                                  std::vector<PlayerSaveableAttributes>{{"Blaze", 2, true}}));
  const std::string before = Kiv_SaveLoad::SaveObjectJSON();
  // Rubbish in the old digest must leave the text unchanged. Otherwise a second save would hash
  // the first one's digest and the result could not be checked on loading.
  SaveData::Instance->hashOfSaveData = "something else entirely";
  EXPECT_EQ(Kiv_SaveLoad::SaveObjectJSON(), before) << "the old digest must not enter the hashed text";
  Kiv_SaveLoad::SaveProgress();
  // Rebuilds the hashed text independently: a copy of the record with its digest emptied, turned
  // into text and hashed, has to give the digest in the file.
  SaveData copy = SaveData::Instance.get();
  copy.hashOfSaveData.clear();
  EXPECT_EQ(savedJson()["hashOfSaveData"], Kiv_SaveLoad::HashGenerator(Kiv_SaveLoad::toText(copy)));
  Json p = savedJson()["players"][0];
  EXPECT_EQ(p.dump(), R"({"Name":"Blaze","rewardedVideoPrice":2,"Locked":true})");
}

TEST_F(SaveFileTest, ProgressSurvivesARestartAndTwoSavesWriteTheSameText) {
  freshLoad();
  SaveData::Instance->Coins = 1234;
  SaveData::Instance->players = {{"Blaze", 3, false}, {"Rook", 5, true}};
  Kiv_SaveLoad::SaveProgress();
  const std::string first = savedText();
  // By the second save the record carries the first one's digest, so equal texts show that neither
  // it nor anything that varies between saves gets into the file.
  Kiv_SaveLoad::SaveProgress();
  EXPECT_EQ(savedText(), first);

  log->clear();
  freshLoad();
  EXPECT_TRUE(log->hasInfo("Game Load Successful --> "));
  EXPECT_FALSE(log->hasWarning("modification"));
  EXPECT_EQ(SaveData::Instance->Coins, 1234);
  EXPECT_EQ(SaveData::Instance->players, (std::vector<PlayerSaveableAttributes>{{"Blaze", 3, false}, {"Rook", 5, true}}));
}

TEST_F(SaveFileTest, HandEditedFilesResetProgress) {
  // An edit changes the file's text in place. An assertion inside such a function ends just that
  // function, not the test.
  struct Case {
    const char* what;
    std::function<void(std::string&)> edit;
  } cases[] = {
      {"coins changed", [](std::string& t) {
         const auto at = t.find("\"Coins\": 500");
         ASSERT_NE(at, std::string::npos);
         // The 12 characters replaced are exactly "Coins": 500 with its quotes, so the result is
         // still valid JSON and the digest alone gives the edit away.
         t.replace(at, 12, "\"Coins\": 99999");
       }},
      {"digest in capitals", [](std::string& t) {
         auto j = Json::parse(t);
         std::string h = j["hashOfSaveData"];
         for (char& c : h) c = static_cast<char>(std::toupper(c));
         j["hashOfSaveData"] = h;
         t = j.dump(4);
       }},
      {"written by another serializer", [](std::string& t) {
         // Same values, digest computed over that serializer's own text form.
         auto j = Json::parse(t);
         j["hashOfSaveData"] = "";
         // The digest is right for this two-space text, but the game's own text is indented by
         // four. It must still be refused, because a digest counts only over the game's own form.
         j["hashOfSaveData"] = Kiv_SaveLoad::HashGenerator(j.dump(2));
         t = j.dump(2);
       }},
  };
  const std::string path = Kiv_SaveLoad::GetSavePath();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveData::Instance.set(std::make_shared<SaveData>(false, 4, 500, 3000, std::vector<PlayerSaveableAttributes>{}));
    // Saving anew in each round restores a good file and a good copy, which the previous round
    // left reset.
    Kiv_SaveLoad::SaveProgress();
    std::string t = savedText();
    c.edit(t);
    // With the last good copy beside it, the edit never counts and the last save comes back.
    ASSERT_TRUE(writeFileAtomic(path, t));
    log->clear();
    freshLoad();
    EXPECT_TRUE(log->hasWarning("Save file modification detected, kept as --> " + path + ".corrupt")) << log->dump();
    EXPECT_TRUE(log->hasWarning("restored the last good copy --> " + path + ".bak"));
    EXPECT_FALSE(log->hasWarning("Resetting"));
    EXPECT_TRUE(log->hasInfo("Game Load Successful --> "));
    EXPECT_EQ(SaveData::Instance->Level, 4);
    EXPECT_EQ(SaveData::Instance->Coins, 500);
    EXPECT_EQ(savedJson()["Coins"], 500) << "the copy's text replaces the edited one";
    EXPECT_TRUE(readFile(path + ".corrupt") == t) << "the edited file is kept for a look";

    // Without a good copy (both edited alike), progress is reset.
    ASSERT_TRUE(writeFileAtomic(path, t));
    // The copy gets the same edit and so fails the same check; with nothing left to restore, the
    // load falls back to Level 1 and 0 coins.
    ASSERT_TRUE(writeFileAtomic(path + ".bak", t));
    log->clear();
    freshLoad();
    EXPECT_TRUE(log->hasWarning("Save file modification detected, Resetting your progress !"));
    EXPECT_TRUE(log->hasInfo("Game Load Successful --> "));
    EXPECT_EQ(SaveData::Instance->Level, 1);
    EXPECT_EQ(SaveData::Instance->Coins, 0);
    EXPECT_EQ(savedJson()["Coins"], 0) << "a fresh file replaces the edited one";
    EXPECT_EQ(readFile(path + ".bak"), readFile(path)) << "and becomes the copy";
  }
}

TEST_F(SaveFileTest, ADamagedOrMissingSaveGivesWayToTheLastGoodCopy) {
  const std::string path = Kiv_SaveLoad::GetSavePath();
  struct Case {
    const char* what;
    std::function<void()> damage;
    const char* warning;
  } cases[] = {
      {"cut short", [&] { std::ofstream(path) << "{\"RemoveAds\": false, \"Lev"; }, "not valid JSON"},
      {"emptied", [&] { std::ofstream{path}; }, "Save file could not be read ("},
      {"one byte flipped", [&] {
         std::string t = *readFile(path);
         // Offset 7 is the first zero of the number, so 2000 becomes 2900. The file is still valid
         // JSON with a plausible value, and the digest is what catches it.
         t[t.find("\"XP\": 2000") + 7] = '9';
         std::ofstream(path) << t;
       }, "Save file modification detected, kept as"},
      {"gone", [&] { fs::remove(path); }, "Save file missing --> "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveData::Instance.set(std::make_shared<SaveData>(false, 3, 700, 2000,
                                                    std::vector<PlayerSaveableAttributes>{{"Blaze", 2, false}}));
    Kiv_SaveLoad::SaveProgress();
    // Taken before the damage, so the last check can demand the same text byte for byte, not
    // merely the same values.
    const std::string good = savedText();
    c.damage();
    log->clear();
    freshLoad();
    EXPECT_TRUE(log->hasWarning(c.warning)) << log->dump();
    EXPECT_TRUE(log->hasWarning("restored the last good copy --> " + path + ".bak"));
    EXPECT_EQ(SaveData::Instance->Level, 3);
    EXPECT_EQ(SaveData::Instance->XP, 2000);
    EXPECT_EQ(SaveData::Instance->players, (std::vector<PlayerSaveableAttributes>{{"Blaze", 2, false}}));
    EXPECT_EQ(savedText(), good) << "the save is whole again";
  }

  // A copy that is missing or itself damaged is brought up to the save at the next start.
  for (const char* copy : {"", "{\"Level\": 9"}) {
    if (*copy) std::ofstream(path + ".bak") << copy;
    else fs::remove(path + ".bak");
    // Here the save is whole and the copy is not, so the repair must run from the save to the
    // copy. The half-written Level 9 must not win.
    freshLoad();
    EXPECT_EQ(readFile(path + ".bak"), readFile(path)) << copy;
  }

  // The main menu's reset takes the copy too: progress starts afresh, not from the copy.
  SaveData::Instance.reset();
  // Had the copy survived, the next load would find the save missing and bring the old progress
  // back, undoing the reset.
  Kiv_SaveLoad::DeleteProgress();
  EXPECT_FALSE(fs::exists(path + ".bak"));
  log->clear();
  freshLoad();
  EXPECT_TRUE(log->hasInfo("New Game Creation Successful")) << log->dump();
  EXPECT_EQ(SaveData::Instance->Level, 1);
}

TEST_F(SaveFileTest, ResetFromTheMenuWritesANewFile) {
  freshLoad();
  SaveData::Instance->Coins = 70;
  Kiv_SaveLoad::SaveProgress();
  // The record in memory is dropped along with the file, so the 70 coins have nowhere to come back
  // from.
  SaveData::Instance.reset();
  Kiv_SaveLoad::DeleteProgress();
  EXPECT_FALSE(fs::exists(Kiv_SaveLoad::GetSavePath()));
  log->clear();
  freshLoad();
  EXPECT_TRUE(log->hasInfo("New Game Creation Successful"));
  EXPECT_EQ(savedJson()["Coins"], 0);
}

TEST_F(SaveFileTest, UnreadableFilesAreKeptAsideNotOverwritten) {
  const std::string path = Kiv_SaveLoad::GetSavePath();
  // Nothing has been saved yet, so the folder for the hand-written files may not exist.
  fs::create_directories(fs::path(path).parent_path());
  // Nesting far past what any save holds must be refused, not followed down the stack.
  const int deep = 100000;
  struct Case {
    const char* what;
    std::string text;
    const char* reason;
  } cases[] = {
      {"cut short", "{\"RemoveAds\": false, \"Level\": 7, \"Coi", "not valid JSON"},
      {"deep arrays", "{\"Level\": 7, \"players\": " + std::string(deep, '[') + std::string(deep, ']') + "}",
       "nested deeper than"},
      {"deep objects", [&] {
         std::string t;
         // Each round adds ten characters and one level, about a million characters in all. A
         // parser that recursed once per level could run out of stack.
         for (int i = 0; i < deep; ++i) t += "{\"Level\": ";
         return t + "7" + std::string(deep, '}');
       }(), "nested deeper than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(path) << c.text;
    log->clear();
    freshLoad();
    EXPECT_TRUE(log->hasWarning("SavedGame.json.corrupt")) << log->dump();
    EXPECT_TRUE(log->hasWarning(c.reason)) << "the warning says what is wrong with the file";
    // Compared inside EXPECT_TRUE, so a mismatch does not print a text of this size.
    EXPECT_TRUE(readFile(path + ".corrupt") == c.text) << "kept whole for a look";
    EXPECT_EQ(SaveData::Instance->Level, 1);
    EXPECT_EQ(savedJson()["Level"], 1) << "the game goes on with a fresh, valid file";
  }
}

TEST_F(SaveFileTest, TheLeftoverOfAKilledSaveIsClearedAtTheNextStart) {
  freshLoad();
  // Coins 5 marks the whole save; had the load taken a leftover or started afresh, the last check
  // would see another value.
  SaveData::Instance->Coins = 5;
  Kiv_SaveLoad::SaveProgress();
  const std::string path = Kiv_SaveLoad::GetSavePath();
  // A save killed before its rename: the temporary is cut short, the save itself whole.
  const std::string leftover = path + ".tmp48213";
  std::ofstream(leftover) << "{\n    \"RemoveAds\": false,\n    \"Lev";
  // A save writes the copy through a temporary too, so leftovers of both files must be recognised,
  // with a longer suffix as well as a short one.
  const std::string copyLeftover = path + ".bak.tmp48213.7.0badf00d";
  std::ofstream(copyLeftover) << "{\n";
  std::ofstream(path + ".corrupt") << "kept for a look";

  log->clear();
  freshLoad();
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_FALSE(fs::exists(copyLeftover));
  EXPECT_TRUE(log->hasInfo(leftover)) << log->dump();
  EXPECT_TRUE(fs::exists(path + ".corrupt")) << "only temporaries go";
  EXPECT_FALSE(log->hasWarning("Save file")) << log->dump();
  EXPECT_EQ(SaveData::Instance->Coins, 5);
}

TEST_F(SaveFileTest, SavesReplaceTheFileInsteadOfRewritingItInPlace) {
  freshLoad();
  const std::string path = Kiv_SaveLoad::GetSavePath();
  const std::string before = savedText();
  // A second name for the old file's contents: an in-place rewrite would change them too
  // (and a crash midway would leave them cut short).
  const std::string link = (tmp / "old-save").string();
  // A hard link names the same file contents, not the path. Replacing the save by a rename leaves
  // the link on the old contents, so it must still read as before.
  ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
  SaveData::Instance->Coins = 5;
  Kiv_SaveLoad::SaveProgress();
  EXPECT_EQ(*readFile(link), before);
  EXPECT_EQ(savedJson()["Coins"], 5);
  std::vector<std::string> entries;
  for (auto& e : fs::directory_iterator(fs::path(path).parent_path()))
    if (e.path().filename().string().rfind("SavedGame", 0) == 0) entries.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted before they are compared.
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"SavedGame.json", "SavedGame.json.bak"}))
      << "no temporary file is left beside the save and its copy";
  EXPECT_EQ(readFile(path + ".bak"), readFile(path));
  EXPECT_TRUE(log->hasInfo("Progress saved --> " + path + " (Level 1, Coins 5, XP 0, heroes unlocked 0)")) << log->dump();

  // A save that cannot be written says so and leaves what was there.
  fs::remove(path);
  // A directory in the save's place makes the write fail, since a file cannot be renamed over a
  // directory. Unlike a read-only folder, this holds even when the tests run as root.
  fs::create_directories(path);
  Kiv_SaveLoad::SaveProgress();
  EXPECT_TRUE(log->hasError("Saving progress failed"));
  EXPECT_TRUE(fs::is_directory(path));
}

}  // namespace
}  // namespace ts::test
