#pragma once
// The coin store panel and the offer wall.
//
// Kiv_StoreManager sells VirtualItems for coins. A sale goes through only when something in
// the game receives the item's kind (StoreItemReceivers): the coins are taken, the item is
// handed over and progress is saved in one step. An item whose kind nothing receives is not
// sold, so coins are never taken for nothing.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflect.h"
#include "platform/render/texture.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"

namespace ts {

// One item of the store, set by the designer.
struct VirtualItem {
  std::string Name;     // shown on the item's button
  std::string ItemKey;  // the item's kind ("Bullets")
  int Price = 0;        // coins
  int AmountToGive = 0; // how many of the kind the item stands for
  std::shared_ptr<Sprite> Icon;
  // The item's button, with child objects "Name" and "Price" (labels) and "Icon" (image).
  Ref<Button> ItemButton;

  static void reflect(Reflect<VirtualItem>& r) {
    r.field("Name", &VirtualItem::Name)
        .field("ItemKey", &VirtualItem::ItemKey)
        .field("Price", &VirtualItem::Price)
        .field("AmountToGive", &VirtualItem::AmountToGive)
        .field("Icon", &VirtualItem::Icon)
        .field("ItemButton", &VirtualItem::ItemButton);
  }
};

// Who receives bought items, by kind. The subsystem that owns a kind (the gun's bullets,
// say) registers a receiver; it returns false when it cannot take the items now, and the
// sale is then called off with the coins kept. One per process, emptied with every single.
class StoreItemReceivers {
 public:
  using Receiver = std::function<bool(int amount)>;
  static StoreItemReceivers& Instance();
  // Makes `receiver` take every bought item of kind `itemKey` (replacing an earlier one).
  void set(const std::string& itemKey, Receiver receiver);
  void remove(const std::string& itemKey);
  // The receiver of a kind, or nullptr when nothing takes it.
  const Receiver* find(const std::string& itemKey) const;

 private:
  std::map<std::string, Receiver> receivers_;
};

class Kiv_StoreManager : public Component {
 public:
  std::vector<VirtualItem> VirtualItems;
  Ref<Text> Coins;  // the coin balance

  // Buys item `id` (index into VirtualItems) with coins; see the header comment.
  void PurchaseVirtualItem(int id);
  // Shows SaveData's coin balance in the Coins label.
  void UpdateCoins();
  // Game time and sound back on; hides the store.
  void CloseStore();

  void onStart() override;
  void onLateFrame() override;
  static void reflect(Reflect<Kiv_StoreManager>& r);
};

// A panel of offers that starts hidden and closes with Cancel.
class Kiv_OfferWall : public Component {
 public:
  ObjectRef OfferWall;

  // The first offer wall created in this run (nullptr when none lives).
  static Kiv_OfferWall* Instance();
  // Game time back on; hides the panel.
  void Cancel();

  void onCreate() override;
  void onStart() override;
  void onDestroy() override;
  static void reflect(Reflect<Kiv_OfferWall>& r);
};

}  // namespace ts
