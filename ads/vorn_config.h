#pragma once
// The ad layer's data: the build's settings record, the per-channel ad unit records, the
// runtime entries built from them, and the layer's version text.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/vorn_types.h"
#include "platform/core/reflect.h"

namespace ts {

class Resources;

// A text that may be null (a record's ad ID).
template <>
struct Codec<std::optional<std::string>> {
  static void read(const Json& j, std::optional<std::string>& v, LoadContext& ctx) {
    if (j.is_null()) v.reset();
    else if (j.is_string()) v = j.get<std::string>();
    else ctx.error("expected a text or null, got " + detail::jsonTypeName(j));
  }
  static Json write(const std::optional<std::string>& v, SaveContext&) { return v ? Json(*v) : Json(nullptr); }
};

struct VornConfig {
  static constexpr const char* Version = "Version-3.1.2";
};

// The settings record of the build (resource "VornAdEditor").
struct VornAdEditor {
  Channel channel = Channel::NONE;
  bool isRefresh = false;           // banner control on
  float setBannerIntervalTime = 30; // seconds between banner re-shows
  bool isLog = false;               // the manager writes its "vorn:::" lines
  static void reflect(Reflect<VornAdEditor>& r);
};

// One native ad unit of a channel.
struct AdData {
  Channel channel = Channel::NONE;
  InitAdType adType = InitAdType::initNativeBanner;
  std::string showKey;
  std::string closeKey;
  std::string openId;
  int32_t param = 0;   // the unit's number in every native call and callback
  int32_t limit = -1;
  std::string style;
  std::optional<std::string> adId = std::string();  // null: "error adid is null"
  std::string testAdId;
  bool isFirst = true;
  bool isInterval = false;
  int32_t interval = 0;
  bool stopInterval = false;
  bool isPause = false;
  bool isCD = false;
  int32_t CDTime = 0;  // seconds
  bool stopCDTime = false;
  bool isDealyTime = false;
  int32_t delayTime = 0;  // seconds
  bool isRefresh = false;
  int32_t refreshTime = 0;  // seconds
  bool isRemoveKey = false;
  std::string removeKey;
  bool isBannerRefreshForScene = false;
  std::string sceneName;
  std::string height;
  std::string width;
  AlignAdType alignAdType = AlignAdType::TOP_LEFT;
  std::string top;
  std::string left;
  std::string bottom;
  std::string right;
  static void reflect(Reflect<AdData>& r);
};

// A runtime entry: what requesting one placement key does.
struct VornShowAD {
  ShowAdType showAdType = ShowAdType::showBanner;
  std::string key;
  bool isFirst = true;
  bool isInterval = false;
  int32_t interval = 0;
  bool stopInterval = false;
  int32_t param = 0;
  bool isPause = false;
  bool isCD = false;
  int32_t CDTime = 0;
  bool stopCDTime = false;
  bool isDealyTime = false;
  int32_t delayTime = 0;
  bool isRefresh = false;
  int32_t refreshTime = 0;
  bool isRemoveKey = false;
  std::string removeKey;
  bool isBannerRefreshForScene = false;
  std::string sceneName;
  bool isClose = false;
  bool operator==(const VornShowAD&) const = default;
};

// What has been initialised with the native SDK under one ad ID.
struct Ads {
  int32_t param = 0;
  InitAdType adType = InitAdType::initNativeBanner;
  std::string openId;
};

struct VornEditorTools {
  // Display kind of a record kind: type 1 the show entry's, any other the close entry's.
  static ShowAdType GetTyep(InitAdType initType, int type);
};

// Builds the show (isClose false) or close entry of a record.
VornShowAD createVornShowAD(const AdData& record, bool isClose);
// An independent copy of an entry.
inline VornShowAD copyVornShowAD(const VornShowAD& e) { return e; }

// The record type name of a channel ("OPPOData", "XMData", ...); "" for NONE.
std::string channelRecordType(Channel c);

// Loads every record of a channel from resource folder "Ad/Init/<CHANNEL>/", in the
// folder's order. Damaged files and fields are warnings naming file and field; the record
// keeps its defaults for them. So are values out of range: interval 0 to 100000 requests,
// CDTime and refreshTime 0 to 86400 seconds, delayTime 0 to 3600 seconds. Records whose
// param is 0 get a unique positive number.
std::vector<AdData> loadChannelRecords(Resources& resources, Channel channel);
// Reads one record from JSON; `file` names it in warnings.
AdData readAdData(const Json& j, Channel channel, const std::string& file, Resources& resources);
// Reads the settings record; a missing or damaged one is a warning and the defaults, as is
// a setBannerIntervalTime outside 1 to 86400 seconds.
VornAdEditor loadAdEditor(Resources& resources, const std::string& path);
// A positive unit number not handed out before in this run.
int32_t nextUnitNumber();

}  // namespace ts
