// Ad records: reading them from resources and turning them into runtime entries.

#include "ads/vorn_config.h"

#include <atomic>
#include <span>
#include <string_view>

#include "platform/core/log.h"
#include "platform/core/resources.h"

namespace ts {

// Turns JSON ad resources into the settings and unit records that drive the ad layer. loadAdEditor
// reads the settings, while loadChannelRecords walks one channel's folder and hands each matching
// file to readAdData. Both paths end in readRecord, which fills a struct through its reflected
// field table, so the names given to reflect here are the JSON keys. Trouble in a field is logged
// and its default stays, so loading carries on. createVornShowAD then turns a unit record into a
// show or close entry, with GetTyep choosing the display kind. The unit number counter is the one
// piece of mutable state kept between calls.
void VornAdEditor::reflect(Reflect<VornAdEditor>& r) {
  r.field("channel", &VornAdEditor::channel)
      .field("isRefresh", &VornAdEditor::isRefresh)
      .field("setBannerIntervalTime", &VornAdEditor::setBannerIntervalTime)
      .field("isLog", &VornAdEditor::isLog);
}

void AdData::reflect(Reflect<AdData>& r) {
  r.field("channel", &AdData::channel)
      .field("adType", &AdData::adType)
      .field("showKey", &AdData::showKey)
      .field("closeKey", &AdData::closeKey)
      .field("openId", &AdData::openId)
      .field("param", &AdData::param)
      .field("limit", &AdData::limit)
      .field("style", &AdData::style)
      .field("adId", &AdData::adId)
      .field("testAdId", &AdData::testAdId)
      .field("isFirst", &AdData::isFirst)
      .field("isInterval", &AdData::isInterval)
      .field("interval", &AdData::interval)
      .field("stopInterval", &AdData::stopInterval)
      .field("isPause", &AdData::isPause)
      .field("isCD", &AdData::isCD)
      .field("CDTime", &AdData::CDTime)
      .field("stopCDTime", &AdData::stopCDTime)
      .field("isDealyTime", &AdData::isDealyTime)
      .field("delayTime", &AdData::delayTime)
      .field("isRefresh", &AdData::isRefresh)
      .field("refreshTime", &AdData::refreshTime)
      .field("isRemoveKey", &AdData::isRemoveKey)
      .field("removeKey", &AdData::removeKey)
      .field("isBannerRefreshForScene", &AdData::isBannerRefreshForScene)
      .field("sceneName", &AdData::sceneName)
      .field("height", &AdData::height)
      .field("width", &AdData::width)
      .field("alignAdType", &AdData::alignAdType)
      .field("top", &AdData::top)
      .field("left", &AdData::left)
      .field("bottom", &AdData::bottom)
      .field("right", &AdData::right);
}

// Only kinds with a closing call look at `type`. The others answer with their show kind either
// way: initBanner with 0 gives closeBanner, but initRewardVideo with 0 still gives
// showRewardVideo.
ShowAdType VornEditorTools::GetTyep(InitAdType initType, int type) {
  const bool show = type == 1;
  switch (initType) {
    case InitAdType::initBanner: return show ? ShowAdType::showBanner : ShowAdType::closeBanner;
    case InitAdType::initInterstitialAd: return ShowAdType::showInterstitialAd;
    case InitAdType::initNativeBanner: return show ? ShowAdType::showNativeBanner : ShowAdType::closeNativeBanner;
    case InitAdType::initNativeInterstitialAd: return ShowAdType::showNativeInterstitialAd;
    case InitAdType::initRewardVideo: return ShowAdType::showRewardVideo;
    case InitAdType::initNativePatch: return show ? ShowAdType::showNativePatch : ShowAdType::closeNativePatch;
    case InitAdType::initNativeInterstitialTemplate: return ShowAdType::showNativeInterstitialTemplate;
    case InitAdType::initNativeBannerTemplate:
      return show ? ShowAdType::showNativeBannerTemplate : ShowAdType::closeNativeBannerTemplate;
    case InitAdType::initIcon: return ShowAdType::showIcon;
    case InitAdType::initFullVideo: return ShowAdType::showFullVideo;
    case InitAdType::initInterstitialVideoAd: return ShowAdType::showInterstitialVideoAd;
    case InitAdType::initFallsBanner: return show ? ShowAdType::showFallsBanner : ShowAdType::closeFallsBanner;
    case InitAdType::initFallsInterstitial: return ShowAdType::showFallsInterstitial;
    case InitAdType::initFallsRewardVideo: return ShowAdType::showFallsRewardVideo;
  }
  // Reached only by a value that matches no case above, such as a number cast to the enum.
  return ShowAdType::showBanner;
}

// Both entries of a record carry the same param and pacing fields; they differ in isClose, key and
// display kind, and in the removal fields when the unit refreshes. A field added to both structs
// has to be copied here too, or the entry keeps its default.
VornShowAD createVornShowAD(const AdData& r, bool isClose) {
  VornShowAD e;
  e.isClose = isClose;
  e.key = isClose ? r.closeKey : r.showKey;
  e.showAdType = VornEditorTools::GetTyep(r.adType, isClose ? 0 : 1);
  e.param = r.param;
  e.isFirst = r.isFirst;
  e.isInterval = r.isInterval;
  e.interval = r.interval;
  e.stopInterval = r.stopInterval;
  e.isPause = r.isPause;
  e.isCD = r.isCD;
  e.CDTime = r.CDTime;
  e.stopCDTime = r.stopCDTime;
  e.isDealyTime = r.isDealyTime;
  e.delayTime = r.delayTime;
  e.isRefresh = r.isRefresh;
  e.refreshTime = r.refreshTime;
  e.isRemoveKey = r.isRemoveKey;
  e.removeKey = r.removeKey;
  e.isBannerRefreshForScene = r.isBannerRefreshForScene;
  e.sceneName = r.sceneName;
  // Requesting the close key of a refreshing unit stops its show key's refresh timer.
  if (isClose && r.isRefresh) {
    // Replaces the removal fields copied above. With showKey "banner" and isRefresh on, the close
    // entry gets removeKey "banner", whatever removeKey the record itself holds.
    e.isRemoveKey = true;
    e.removeKey = r.showKey;
  }
  return e;
}

// These names are compared with the "type" member of the record files, so changing one here makes
// loadChannelRecords skip files that still carry the old name.
std::string channelRecordType(Channel c) {
  switch (c) {
    case Channel::OPPO: return "OPPOData";
    case Channel::VIVO: return "VIVOData";
    case Channel::XIAOMI: return "XMData";
    case Channel::HUAWEI: return "HWData";
    case Channel::TOPON: return "TOPONData";
    case Channel::P_233: return "P_233Data";
    case Channel::P_4399: return "P_4399Data";
    case Channel::NONE: break;
  }
  return "";
}

int32_t nextUnitNumber() {
  // Well away from the small numbers designers write by hand.
  static std::atomic<int32_t> next{100001};
  // Returns the value before the increment: 100001 first, then 100002. The atomic keeps two
  // threads from getting the same number.
  return next++;
}

namespace {

// Bounds of the whole-number fields that the manager counts with: a value outside them is
// refused (the default stays), since the counters and timers built from it would run away
// or overflow.
struct FieldRange {
  // Must equal the name given to reflect; a range whose name matches no field is never applied.
  const char* name;
  int64_t min, max;
  const char* unit;
};
// Both ends are allowed, so CDTime 86400 is kept and 86401 refused. Fields not listed here are
// read without a range check.
constexpr FieldRange kAdDataRanges[] = {
    {"interval", 0, 100000, "requests"},
    {"CDTime", 0, 86400, "seconds"},
    {"delayTime", 0, 3600, "seconds"},
    {"refreshTime", 0, 86400, "seconds"},
};
// The lower end is 1, not 0, so the banner re-show time cannot become zero or negative.
constexpr FieldRange kAdEditorRanges[] = {
    {"setBannerIntervalTime", 1, 86400, "seconds"},
};

// The refusal text when `value` is a number outside the range of field `name`, else "".
std::string rangeError(std::span<const FieldRange> ranges, std::string_view name, const Json& value) {
  for (const FieldRange& r : ranges) {
    // Values that are not numbers pass through, leaving the field's own reader to judge their
    // type.
    if (name != r.name || !value.is_number()) continue;
    const double v = value.get<double>();
    if (v >= double(r.min) && v <= double(r.max)) return "";
    // CDTime 90000 gives "90000 is out of range (0 to 86400 seconds)".
    return value.dump() + " is out of range (" + std::to_string(r.min) + " to " + std::to_string(r.max) + " " + r.unit +
           ")";
  }
  return "";
}

// Fills `out` in place, so members absent from the JSON keep the values they had on entry, which
// for the callers here are the struct's defaults.
template <class T>
void readRecord(const Json& j, T& out, const std::string& file, Resources& res,
                std::span<const FieldRange> ranges = {}) {
  // Errors become warnings naming the file and the field.
  RecordLoadContext ctx(
      res, [&file](const std::string& message) { Log::warn(file, ": ", message, " (default kept)"); },
      "records hold no object references");
  if (!j.is_object()) {
    ctx.error("a record must be a JSON object");
    return;
  }
  // Field by field, so that one bad field keeps its default and the others load.
  const TypeInfo& info = recordInfo<T>();
  for (const auto& [name, value] : j.items()) {
    // "type" names the kind of record and is no reflected field; without this skip it would be
    // reported as unknown.
    if (name == "type") continue;
    const FieldInfo* f = info.field(name);
    // Pushed before the checks so that a message can name the field. Each push needs the popField
    // at the end of the pass, otherwise later messages would carry a stale name.
    ctx.pushField(name);
    if (!f) {
      ctx.error("unknown field");
    } else if (std::string refused = rangeError(ranges, name, value); !refused.empty()) {
      ctx.error(refused);
    } else {
      // Catching inside the loop limits a throwing reader to its own field and still lets popField
      // run.
      try {
        f->read(&out, value, ctx);
      } catch (const std::exception& e) {
        ctx.error(e.what());
      }
    }
    ctx.popField();
  }
}

}  // namespace

AdData readAdData(const Json& j, Channel channel, const std::string& file, Resources& resources) {
  AdData d;
  readRecord(j, d, file, resources, kAdDataRanges);
  // Set after reading, so the folder's channel wins over a "channel" member in the file.
  d.channel = channel;
  // Also covers a record without a param and one that was not a JSON object, since both still hold
  // the default 0.
  if (d.param == 0) d.param = nextUnitNumber();
  return d;
}

std::vector<AdData> loadChannelRecords(Resources& resources, Channel channel) {
  std::vector<AdData> out;
  // NONE has neither a record type nor records, so no folder is listed.
  if (channel == Channel::NONE) return out;
  const std::string folder = "Ad/Init/" + channelName(channel);
  const std::string type = channelRecordType(channel);
  for (const std::string& path : resources.list(folder)) {
    auto j = resources.loadJson(path);
    if (!j) continue;  // loadJson already named the file
    // A file without "type" is accepted. The check catches a record put in the wrong folder, for
    // example a "VIVOData" file under OPPO.
    if (j->is_object() && j->contains("type") && (*j)["type"] != type) {
      Log::warn(path, ": record type ", (*j)["type"].dump(), " is not ", type, " of channel ", channelName(channel),
                "; skipped");
      continue;
    }
    out.push_back(readAdData(*j, channel, path, resources));
  }
  return out;
}

VornAdEditor loadAdEditor(Resources& resources, const std::string& path) {
  VornAdEditor e;
  auto j = resources.loadJson(path);
  if (!j) {
    Log::warn("ad settings record \"", path, "\" is missing or damaged; ads run with channel NONE");
    return e;
  }
  // A file that parses but holds something other than an object is warned about in readRecord and
  // also yields the defaults.
  readRecord(*j, e, path, resources, kAdEditorRanges);
  return e;
}

}  // namespace ts
