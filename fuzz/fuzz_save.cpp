// The save file as the game reads it at start: "SavedGame.json" in the data folder, loaded
// into a fresh live record with its digest checked. Whatever the bytes, loading must not
// crash, must leave a save file the next start reads back to the same record, and a file it
// cannot read must be kept aside whole.

#include <fstream>
#include <iterator>

#include "flow/game_manager.h"
#include "flow/kiv_save_load.h"
#include "fuzz/fuzz_support.h"

namespace {

std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string loadFresh() {
  ts::SaveData::Instance.set(std::make_shared<ts::SaveData>());
  ts::Kiv_SaveLoad::LoadProgress();
  return ts::Kiv_SaveLoad::toText(ts::SaveData::Instance.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ts;
  Engine& e = fuzz::engine();
  const auto dir = e.dataDir();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir);
  const auto path = std::filesystem::path(Kiv_SaveLoad::GetSavePath());
  const std::string bytes = fuzz::text(data, size);
  {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }

  const std::string first = loadFresh();
  fuzz::check(std::filesystem::is_regular_file(path), "no save file after loading");
  // The next start reads the same progress back.
  const std::string second = loadFresh();
  fuzz::check(first == second, "the save file written at start does not read back to the same progress");

  // A damaged file is kept beside the new one, byte for byte.
  if (!parseJson(bytes).has_value() || !parseJson(bytes)->is_object()) {
    bool kept = false;
    for (const auto& f : std::filesystem::directory_iterator(dir))
      if (f.path() != path && readAll(f.path()) == bytes) kept = true;
    fuzz::check(kept, "an unreadable save file was not kept aside");
  }
  SaveData::Instance.reset();
  return 0;
}
