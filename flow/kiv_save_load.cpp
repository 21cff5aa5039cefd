#include "flow/kiv_save_load.h"

#include <openssl/evp.h>

#include <cassert>
#include <cstdio>
#include <limits>
#include <memory>

#include "flow/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/log.h"

namespace ts {

Single<SaveData, false> SaveData::Instance{"SaveData"};

namespace {

fs::path dataDirectory() {
  Engine* e = Engine::currentOrNull();
  return e ? e->dataDir() : defaultDataDir();
}

SaveData& live() { return SaveData::Instance.get(); }

// Returns false and leaves out untouched for a non-integer such as 1.5 or a value outside int,
// such as 3000000000, so the caller's earlier value survives.
bool readInt32(const Json& j, int& out) {
  if (!j.is_number_integer()) return false;
  // Large unsigned values need a test in their own type: 18446744073709551615 read as int64_t
  // would become -1 and pass the signed range check.
  if (j.is_number_unsigned()) {
    auto v = j.get<uint64_t>();
    if (v > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
    out = static_cast<int>(v);
    return true;
  }
  auto v = j.get<int64_t>();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(v);
  return true;
}

// Members present (and of the right kind) overwrite the record; the rest keep its values.
void readInto(const Json& j, SaveData& d) {
  if (!j.is_object()) return;
  if (auto it = j.find("RemoveAds"); it != j.end() && it->is_boolean()) d.RemoveAds = it->get<bool>();
  if (auto it = j.find("Level"); it != j.end()) readInt32(*it, d.Level);
  if (auto it = j.find("Coins"); it != j.end()) readInt32(*it, d.Coins);
  if (auto it = j.find("XP"); it != j.end()) readInt32(*it, d.XP);
  if (auto it = j.find("players"); it != j.end() && it->is_array()) {
    // The file's list replaces the old one instead of being merged. An element that is not an
    // object still adds a default entry, so the heroes after it keep their positions.
    d.players.clear();
    for (const Json& p : *it) {
      PlayerSaveableAttributes a;
      if (p.is_object()) {
        if (auto n = p.find("Name"); n != p.end() && n->is_string()) a.Name = n->get<std::string>();
        if (auto n = p.find("rewardedVideoPrice"); n != p.end()) readInt32(*n, a.rewardedVideoPrice);
        if (auto n = p.find("Locked"); n != p.end() && n->is_boolean()) a.Locked = n->get<bool>();
      }
      d.players.push_back(std::move(a));
    }
  }
  if (auto it = j.find("hashOfSaveData"); it != j.end() && it->is_string()) d.hashOfSaveData = it->get<std::string>();
}

}  // namespace

// The digest covers this output, so adding, renaming or dropping a member changes the digest of
// the same progress, and saves written earlier no longer match.
Json Kiv_SaveLoad::toJson(const SaveData& d) {
  Json j = Json::object();
  j["RemoveAds"] = d.RemoveAds;
  j["Level"] = d.Level;
  j["Coins"] = d.Coins;
  j["XP"] = d.XP;
  Json players = Json::array();
  for (const auto& p : d.players) {
    Json o = Json::object();
    o["Name"] = p.Name;
    o["rewardedVideoPrice"] = p.rewardedVideoPrice;
    o["Locked"] = p.Locked;
    players.push_back(std::move(o));
  }
  j["players"] = std::move(players);
  j["hashOfSaveData"] = d.hashOfSaveData;
  return j;
}

std::string Kiv_SaveLoad::toText(const SaveData& d) { return toJson(d).dump(4); }

std::string Kiv_SaveLoad::GetSavePath() { return (dataDirectory() / "SavedGame.json").string(); }

SaveData Kiv_SaveLoad::SaveObjectCreator() {
  const SaveData& d = live();
  return SaveData(d.RemoveAds, d.Level, d.Coins, d.XP, d.players);
}

std::string Kiv_SaveLoad::SaveObjectJSON() { return toText(SaveObjectCreator()); }

std::string Kiv_SaveLoad::HashGenerator(const std::string& saveContent) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  const bool ok = EVP_Digest(saveContent.data(), saveContent.size(), digest, &len, EVP_sha256(), nullptr) == 1;
  assert(ok && len == 32 && "SHA-256 is always available in libcrypto");
  (void)ok;
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(len * 2);
  for (unsigned int i = 0; i < len; ++i) {
    // High half first, two digits per byte, so a byte of value 10 becomes "0a" and the length
    // stays at 64.
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 0xF];
  }
  return out;
}

std::string Kiv_SaveLoad::GetBackupPath() { return GetSavePath() + ".bak"; }

namespace {

// The digest a record's own values give, whatever digest it holds.
bool digestHolds(const SaveData& d) {
  return Kiv_SaveLoad::HashGenerator(Kiv_SaveLoad::toText(SaveData(d.RemoveAds, d.Level, d.Coins, d.XP, d.players))) ==
         d.hashOfSaveData;
}

// The last good copy, when it is there, reads whole and its digest holds.
std::shared_ptr<SaveData> readBackup(const std::string& backup) {
  if (!fs::exists(backup)) return nullptr;
  auto doc = readJsonFile(backup);
  if (!doc || !doc->is_object()) return nullptr;
  auto d = std::make_shared<SaveData>();
  readInto(*doc, *d);
  return digestHolds(*d) ? d : nullptr;
}

}  // namespace

void Kiv_SaveLoad::SaveProgress() {
  SaveData& d = live();
  d.hashOfSaveData = HashGenerator(SaveObjectJSON());
  const std::string path = GetSavePath();
  Log::info("Saving progress --> ", path);
  std::string err;
  // Written beside the old file and renamed over it, so a crash or a full disk mid-save
  // leaves the previous save whole.
  const std::string text = toText(d);
  if (!writeFileAtomic(path, text, &err)) {
    Log::error("Saving progress failed --> ", path, ": ", err);
    return;
  }
  // The same text again as the last good copy, for a save file the disk damaged later.
  // Written second, so it is never newer than the save itself.
  if (!writeFileAtomic(GetBackupPath(), text, &err))
    Log::warn("Saving the copy of the progress failed --> ", GetBackupPath(), ": ", err);
  int unlocked = 0;
  for (const auto& p : d.players) unlocked += p.Locked ? 0 : 1;
  Log::info("Progress saved --> ", path, " (Level ", d.Level, ", Coins ", d.Coins, ", XP ", d.XP, ", heroes unlocked ",
            unlocked, ")");
}

void Kiv_SaveLoad::LoadProgress() {
  const std::string path = GetSavePath();
  const std::string backup = GetBackupPath();
  live();
  // A save killed before its rename leaves its temporary; the save itself is whole.
  for (const std::string& file : {path, backup})
    for (const fs::path& p : removeStaleTemporaries(file))
      Log::info("Removed the leftover of an interrupted save --> ", p.string());
  // Progress goes on from the last good copy rather than from nothing.
  auto restore = [&](const std::string& what) {
    auto good = readBackup(backup);
    if (!good) return false;
    SaveData::Instance.set(std::move(good));
    Log::warn(what, "; restored the last good copy --> ", backup);
    SaveProgress();
    Log::info("Game Load Successful --> ", path);
    return true;
  };
  if (!fs::exists(path)) {
    if (restore("Save file missing --> " + path)) return;
    Log::info("New Game Creation Successful --> ", path);
    SaveProgress();
    return;
  }
  std::string why;
  auto doc = readJsonFile(path, &why);
  const bool parsed = doc && doc->is_object();
  if (doc && !parsed) why = "not a JSON object";
  Json j = parsed ? std::move(*doc) : Json();
  if (!parsed) {
    // Not a save we can read: keep it for the player instead of writing over it.
    const std::string aside = moveFileAside(path).string();
    const std::string what = "Save file could not be read (" + why + "), kept as --> " + aside;
    if (restore(what)) return;
    Log::warn(what, "; starting new progress");
    SaveData::Instance.set(std::make_shared<SaveData>());
    Log::info("New Game Creation Successful --> ", path);
    SaveProgress();
    return;
  }
  readInto(j, live());
  if (HashGenerator(SaveObjectJSON()) != live().hashOfSaveData) {
    // Edited by hand or damaged on the disk: the edit never counts, and the last good copy
    // (the text of the last save) comes back when there is one.
    if (readBackup(backup)) {
      const std::string aside = moveFileAside(path).string();
      if (restore("Save file modification detected, kept as --> " + aside)) return;
    }
    SaveData::Instance.set(std::make_shared<SaveData>());
    DeleteProgress();
    SaveProgress();
    Log::warn("Save file modification detected, Resetting your progress !");
  }
  Log::info("Game Load Successful --> ", path);
  // Bring the copy up to the save (a missing or damaged copy, or one a kill left a save
  // behind), so that the save can be damaged later without losing anything.
  const auto text = readFile(path);
  if (text && readFile(backup) != text) {
    std::string err;
    if (!writeFileAtomic(backup, *text, &err))
      Log::warn("Saving the copy of the progress failed --> ", backup, ": ", err);
  }
}

void Kiv_SaveLoad::DeleteProgress() {
  // The copy first: a reset cut short keeps the save, never brings an old copy back.
  for (const std::string& file : {GetBackupPath(), GetSavePath()})
    if (fs::exists(file)) deleteFile(file);
}

SaveData& liveProgress() {
  GameManager& gm = GameManager::Instance();
  if (!gm.Initialized || !SaveData::Instance) {
    SaveData::Instance.set(std::make_shared<SaveData>());
    Kiv_SaveLoad::LoadProgress();
    gm.Initialized = true;
  }
  return SaveData::Instance.get();
}

}  // namespace ts
