#pragma once
// The compliance notices (privacy policy, age-appropriateness notice) and the SDK buttons
// that open them, request ads or open the more-games page.

#include <memory>
#include <string>
#include <vector>

#include "ads/vorn_types.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace ts {

struct Sprite;
class Text;
class Image;

enum class VornWordColor { BLACK = 0, WHITE = 1 };
template <>
struct EnumNames<VornWordColor> {
  static constexpr std::pair<const char*, VornWordColor> members[] = {{"BLACK", VornWordColor::BLACK},
                                                                      {"WHITE", VornWordColor::WHITE}};
};

// One channel's look of a notice panel.
struct VornPanelConfig {
  std::string content;
  std::shared_ptr<Sprite> close;
  std::shared_ptr<Sprite> panel;
  int32_t top = 0;  // margins, canvas units
  int32_t bottom = 0;
  int32_t right = 0;
  int32_t left = 0;
  VornWordColor color = VornWordColor::BLACK;
  static void reflect(Reflect<VornPanelConfig>& r);
};
using VornPrivacyPolicyConfig = VornPanelConfig;
using VornAgeAppropriateConfig = VornPanelConfig;

// Index of a channel's configuration in `configs`; -1 for channels without one.
int vornPanelConfigIndex(Channel channel);
// Scale that fits a panel of `panelSize` to an overlay of `overlaySize` (canvas units):
// 85 % of the height on landscape screens, 80 % of the width otherwise; never below 1.
float vornPanelFitScale(Vec2 overlaySize, Vec2 panelSize);

class VornPanel : public Component {
 public:
  std::vector<VornPanelConfig> configs;
  VornPanelConfig config;
  bool hasConfig = false;  // false on channels without a configuration
  Ref<Text> content;
  Ref<Image> panel;
  Ref<Image> close;

  // Chooses the channel's configuration and fits the panel to the overlay.
  void Adapt();
  // Hides the panel; the overlay shows it again on the next request.
  void ClosePanel();
  void onCreate() override { Adapt(); }
  static void reflect(Reflect<VornPanel>& r);

 protected:
  // Applies the margins to `rect`'s object: lower-left (left, bottom), upper-right (-right, -top).
  void applyMargins(GameObject* target);
};

class VornPrivacyPolicy : public VornPanel {
 public:
  Ref<Image> maskView;
  void onCreate() override;
  static void reflect(Reflect<VornPrivacyPolicy>& r);
};

class VornAgeAppropriate : public VornPanel {
 public:
  void onCreate() override;
  static void reflect(Reflect<VornAgeAppropriate>& r) { r.base<VornPanel>(); }
};

enum class BtnType { AGE = 0, PRIVACY = 1, AD_CLICK_EVENT = 2, ACCOMPANYING = 3, MORE_GAME = 4 };
enum class UseType { SCREENBTN = 0, COLLISION = 1 };
template <>
struct EnumNames<BtnType> {
  static constexpr std::pair<const char*, BtnType> members[] = {{"AGE", BtnType::AGE},
                                                                {"PRIVACY", BtnType::PRIVACY},
                                                                {"AD_CLICK_EVENT", BtnType::AD_CLICK_EVENT},
                                                                {"ACCOMPANYING", BtnType::ACCOMPANYING},
                                                                {"MORE_GAME", BtnType::MORE_GAME}};
};
template <>
struct EnumNames<UseType> {
  static constexpr std::pair<const char*, UseType> members[] = {{"SCREENBTN", UseType::SCREENBTN},
                                                                {"COLLISION", UseType::COLLISION}};
};

class VornBtn : public Component {
 public:
  Channel channel = Channel::NONE;  // NONE: every channel
  bool isActive = true;             // visibility on other channels' builds
  BtnType btnType = BtnType::AGE;
  UseType useType = UseType::SCREENBTN;
  std::string key;
  std::string callBack;  // key requested after the first request's callback; "" none

  // What a press does.
  void Action();
  // Whether the button belongs to this build's channel.
  bool ownChannel() const;

  void onStart() override;
  void onEnable() override;
  void onFrame() override;
  static void reflect(Reflect<VornBtn>& r);

 private:
  void request(const std::string& k);
  bool wired_ = false;
};

}  // namespace ts
