#pragma once
// The cross-promotion banner or frame: advertises the studio's other apps from an XML
// catalogue under "CrossPromotion/Developers/" (icons under "CrossPromotion/Icons/"), one
// after another, and opens the store page of the one on display.
//
// Each catalogue is read once per run and shared by every promotion that names it. A
// catalogue that is missing, is not XML or holds no apps warns (naming the file) and the
// promotion stays hidden. A store link is opened only when its bundle identifier is a plain
// package id (letters, digits, '.', '_'); otherwise one warning names the catalogue entry.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflect.h"
#include "platform/render/texture.h"
#include "platform/ui/graphic.h"

namespace ts {

// The promotion catalogues; a member's name is its resource name.
enum class Developers : int32_t { KivStudio = 0, HarborLight = 1, PaperKite = 2, CobaltFox = 3, MilletWorks = 4 };
template <>
struct EnumNames<Developers> {
  static constexpr std::pair<const char*, Developers> members[] = {{"KivStudio", Developers::KivStudio},
                                                                   {"HarborLight", Developers::HarborLight},
                                                                   {"PaperKite", Developers::PaperKite},
                                                                   {"CobaltFox", Developers::CobaltFox},
                                                                   {"MilletWorks", Developers::MilletWorks}};
};

enum class Promo : int32_t { Banner = 0, Frame = 1 };
template <>
struct EnumNames<Promo> {
  static constexpr std::pair<const char*, Promo> members[] = {{"Banner", Promo::Banner}, {"Frame", Promo::Frame}};
};

// One promoted app of a catalogue.
struct Games {
  std::string Name;
  std::shared_ptr<Sprite> Icon;  // null when the catalogue's icon is missing
  std::string BundleID;          // the app's store package identifier
  std::string AppID;
  int entry = 0;                 // 1-based position in its catalogue, for messages
};

class Kiv_CrossPromotion : public Component {
 public:
  // Address of the store's app-details page; the bundle identifier follows it.
  static constexpr const char* kStoreAddress = "market://details?id=";

  bool EnabePromotion = true;
  Developers Developr = Developers::KivStudio;
  Promo PromoType = Promo::Banner;
  float RepeatRate = 5.0f;  // seconds between two promoted apps
  ObjectRef PromotionPanel;
  ObjectRef BannerPanel;
  ObjectRef FramePanel;
  Ref<Image> Icon_banner;
  Ref<Image> Icon_frame;
  Ref<Text> Name_banner;

  std::string promoLink;  // store page of the app on display
  std::string promoName;  // name of the app on display
  int index = 0;          // position of the next app to display

  // The catalogue of `developer`, read on first use (empty when it could not be read).
  static const std::vector<Games>& PromoGames(Developers developer);
  // Whether that catalogue was read in this run.
  static bool Initialized(Developers developer);
  // Whether `bundleId` is a plain package id: letters, digits, '.' and '_', not empty.
  static bool isPackageId(const std::string& bundleId);

  // Shows the next app of the catalogue.
  void RepeatPromo();
  // Opens the store page of the app on display in the system's store app or browser.
  void OpenPromoGame();

  void onStart() override;
  static void reflect(Reflect<Kiv_CrossPromotion>& r);

 private:
  int shown_ = -1;  // position of the app on display; -1 before the first
};

}  // namespace ts
