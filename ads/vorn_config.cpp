// Ad records: reading them from resources and turning them into runtime entries.

#include "ads/vorn_config.h"

#include <atomic>

#include "platform/core/log.h"
#include "platform/core/resources.h"

namespace ts {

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
  return ShowAdType::showBanner;
}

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
    e.isRemoveKey = true;
    e.removeKey = r.showKey;
  }
  return e;
}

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
  return next++;
}

namespace {

// Loading context for a record file: errors become warnings naming file and field.
class RecordContext : public LoadContext {
 public:
  RecordContext(std::string file, Resources& res) : file_(std::move(file)), res_(res) {}
  void error(std::string_view message) override {
    std::string path;
    for (const auto& p : path_) path += (path.empty() || p.front() == '[' ? "" : ".") + p;
    Log::warn(file_, ": field \"", path, "\": ", message, " (default kept)");
  }
  void pushField(std::string_view name) override { path_.emplace_back(name); }
  void pushIndex(size_t index) override { path_.push_back("[" + std::to_string(index) + "]"); }
  void popField() override {
    if (!path_.empty()) path_.pop_back();
  }
  void deferObjectRef(std::string, std::function<void(GameObject*)>) override {
    error("records hold no object references");
  }
  GameObject* objectByHandle(HandleId) override { return nullptr; }
  Resources& resources() override { return res_; }

 private:
  std::string file_;
  Resources& res_;
  std::vector<std::string> path_;
};

template <class T>
void readRecord(const Json& j, T& out, const std::string& file, Resources& res) {
  RecordContext ctx(file, res);
  if (!j.is_object()) {
    ctx.error("a record must be a JSON object");
    return;
  }
  // Field by field, so that one bad field keeps its default and the others load.
  const TypeInfo& info = recordInfo<T>();
  for (const auto& [name, value] : j.items()) {
    if (name == "type") continue;
    const FieldInfo* f = info.field(name);
    ctx.pushField(name);
    if (!f) ctx.error("unknown field");
    else {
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
  readRecord(j, d, file, resources);
  d.channel = channel;
  if (d.param == 0) d.param = nextUnitNumber();
  return d;
}

std::vector<AdData> loadChannelRecords(Resources& resources, Channel channel) {
  std::vector<AdData> out;
  if (channel == Channel::NONE) return out;
  const std::string folder = "Ad/Init/" + channelName(channel);
  const std::string type = channelRecordType(channel);
  for (const std::string& path : resources.list(folder)) {
    auto j = resources.loadJson(path);
    if (!j) continue;  // loadJson already named the file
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
  readRecord(*j, e, path, resources);
  return e;
}

}  // namespace ts
