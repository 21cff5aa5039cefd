#pragma once
// The save file: "SavedGame.json" in the engine's data directory, one pretty-printed JSON
// object guarded by a SHA-256 digest of its own text (written with an empty digest).
// Each save also writes the same text to "SavedGame.json.bak", the last good copy. A save
// file that is missing, not JSON, or whose digest does not match (edited, or damaged on the
// disk) gives way to that copy when its own digest holds; the bad file is kept as
// "SavedGame.json.corrupt". Without a good copy an edited file resets progress and an
// unreadable one is kept aside while the game starts afresh.

#include <string>

#include "flow/save_data.h"
#include "platform/core/json.h"

namespace ts {

class Kiv_SaveLoad {
 public:
  // Full path of "SavedGame.json" in the data directory.
  static std::string GetSavePath();
  // A copy of the live record's values with an empty digest.
  static SaveData SaveObjectCreator();
  // Pretty-printed text of SaveObjectCreator's record: what the digest covers.
  static std::string SaveObjectJSON();
  // Lowercase hexadecimal SHA-256 of the text's bytes (64 characters).
  static std::string HashGenerator(const std::string& saveContent);
  // Full path of the last good copy, "SavedGame.json.bak" beside the save.
  static std::string GetBackupPath();
  // Stores the digest in the live record and writes the file atomically, then its copy;
  // logs "Progress saved --> " with the path and the values once the save is on disk.
  static void SaveProgress();
  // Reads the file into the live record (a fresh SaveData must be live), or creates it.
  static void LoadProgress();
  // Deletes the file and its copy if they exist.
  static void DeleteProgress();

  // The file's text form of a record.
  static Json toJson(const SaveData& data);
  static std::string toText(const SaveData& data);
};

// The live progress record for a screen: loads the save file into a fresh record first
// when no screen of this run did yet (GameManager.Initialized false, or no live record).
SaveData& liveProgress();

}  // namespace ts
