// The ad layer's records: one file read as a channel's ad unit record (the first byte
// picks the channel, the rest is the file) from the channel's resource folder, and the same
// text as the build's ad settings record. Values out of range must fall back, never pass.

#include <cmath>

#include "ads/vorn_config.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ts;
  if (size == 0) return 0;
  fuzz::engine();
  const Channel channel = static_cast<Channel>(1 + data[0] % 7);
  const auto root = fuzz::scratch() / "adroot";
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  const std::string folder = "adroot/resources/Ad/Init/" + channelName(channel) + "/";
  fuzz::writeScratch(folder + "Fuzz.json", data + 1, size - 1);
  fuzz::writeScratch("adroot/resources/VornAdEditor.json", data + 1, size - 1);
  Resources res(root);

  for (const AdData& d : loadChannelRecords(res, channel)) {
    fuzz::check(d.channel == channel, "a record of another channel");
    fuzz::check(d.param != 0, "a record without a unit number");
    fuzz::check(d.interval >= 0 && d.interval <= 100000 && d.CDTime >= 0 && d.CDTime <= 86400 &&
                    d.refreshTime >= 0 && d.refreshTime <= 86400 && d.delayTime >= 0 && d.delayTime <= 3600,
                "a record value outside its range");
    (void)createVornShowAD(d, false);
    (void)createVornShowAD(d, true);
  }
  const VornAdEditor editor = loadAdEditor(res, "VornAdEditor");
  fuzz::check(std::isfinite(editor.setBannerIntervalTime) && editor.setBannerIntervalTime >= 1 &&
                  editor.setBannerIntervalTime <= 86400,
              "a banner interval outside its range");
  return 0;
}
