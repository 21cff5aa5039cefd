#pragma once
// The player's progress record. One live record, SaveData::Instance, for the whole run;
// Kiv_SaveLoad keeps it in "SavedGame.json".

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/reflect.h"
#include "platform/core/single.h"

namespace ts {

// Lock state of one hero, in the order of the selection roster.
struct PlayerSaveableAttributes {
  std::string Name;
  int rewardedVideoPrice = 0;
  bool Locked = false;

  bool operator==(const PlayerSaveableAttributes&) const = default;
  static void reflect(Reflect<PlayerSaveableAttributes>& r) {
    r.field("Name", &PlayerSaveableAttributes::Name)
        .field("rewardedVideoPrice", &PlayerSaveableAttributes::rewardedVideoPrice)
        .field("Locked", &PlayerSaveableAttributes::Locked);
  }
};

class SaveData {
 public:
  // The live record: `SaveData::Instance->Coins`; `.set(...)` makes a freshly loaded record
  // the live one, `.reset()` empties the slot. Empty until the first screen loads the save
  // file. (The slot's kind is spelled out because SaveData is not complete here.)
  static Single<SaveData, false> Instance;

  SaveData() = default;
  // The record without its digest (what the digest is computed over).
  SaveData(bool removeAds, int level, int coins, int xp, std::vector<PlayerSaveableAttributes> playerList)
      : RemoveAds(removeAds), Level(level), Coins(coins), XP(xp), players(std::move(playerList)) {}

  // Credits coins or XP, stopping at the largest balance the file holds (2147483647)
  // instead of wrapping to a negative one that the digest would then protect.
  void creditCoins(int amount) { Coins = saturatingAdd(Coins, amount); }
  void creditXP(int amount) { XP = saturatingAdd(XP, amount); }
  static int saturatingAdd(int balance, int amount) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    if (amount > 0 && balance > kMax - amount) return kMax;
    if (amount < 0 && balance < kMin - amount) return kMin;
    return balance + amount;
  }

  bool RemoveAds = false;
  int Level = 1;   // highest unlocked level, 1-based
  int Coins = 0;
  int XP = 0;
  std::vector<PlayerSaveableAttributes> players;
  std::string hashOfSaveData;
};

}  // namespace ts
