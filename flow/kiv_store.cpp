/*
 * Sells a list of items for coins and keeps a balance label up to date; a separate, smaller
 * component hides an offer panel. A press on an item's button leads to PurchaseVirtualItem, which
 * looks up a receiver by the item's key, lets it take the goods, then subtracts the price and
 * saves. The balance lives in the shared SaveData, so progress has to be loaded before the store
 * reads or writes it. Receivers must be registered before a sale, not before the store starts.
 */
#include "flow/kiv_store.h"

#include "flow/flow_services.h"
#include "flow/game_manager.h"
#include "flow/kiv_save_load.h"
#include "flow/save_data.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/single.h"

namespace ts {

namespace {
Single<StoreItemReceivers> receiversSlot{"StoreItemReceivers"};
Single<Kiv_OfferWall> offerWallSlot{"Kiv_OfferWall"};

// Gives nullptr both when the child is missing and when it lacks the component, so callers need a
// single test.
template <class T>
T* childComponent(GameObject& parent, const char* name) {
  GameObject* c = parent.findChild(name);
  return c ? c->getComponent<T>() : nullptr;
}
}  // namespace

// ---- Receivers ----

StoreItemReceivers& StoreItemReceivers::Instance() { return receiversSlot.get(); }

void StoreItemReceivers::set(const std::string& itemKey, Receiver receiver) { receivers_[itemKey] = std::move(receiver); }

void StoreItemReceivers::remove(const std::string& itemKey) { receivers_.erase(itemKey); }

const StoreItemReceivers::Receiver* StoreItemReceivers::find(const std::string& itemKey) const {
  auto it = receivers_.find(itemKey);
  // An entry holding an empty function counts as no receiver, since calling it would throw. The
  // pointer leads into the map: other keys may come and go, but removing this key ends its life.
  return it == receivers_.end() || !it->second ? nullptr : &it->second;
}

// ---- Store ----

void Kiv_StoreManager::onStart() {
  // The store may be the first thing of a run to touch the coins: a sale saved over a
  // save file that was never read would wipe the player's progress.
  liveProgress();
  for (size_t i = 0; i < VirtualItems.size(); ++i) {
    VirtualItem& item = VirtualItems[i];
    Button* b = item.ItemButton.get();
    if (!b) {
      Log::warn("Kiv_StoreManager on \"", gameObject().path(), "\": VirtualItems[", i, "] (\"", item.Name,
                "\") has no ItemButton; it cannot be bought");
      // The loop goes on with the next item, and i still counts this one, so later ids stay equal
      // to positions in VirtualItems.
      continue;
    }
    if (Text* t = childComponent<Text>(b->gameObject(), "Name")) t->setText(item.Name);
    if (Text* t = childComponent<Text>(b->gameObject(), "Price")) t->setText(std::to_string(item.Price));
    if (Image* im = childComponent<Image>(b->gameObject(), "Icon")) im->sprite = item.Icon;
    Ref<Kiv_StoreManager> self(this);
    const int id = static_cast<int>(i);
    // The listener keeps the index, not the item. VirtualItems must therefore hold its order after
    // this point: swap entries 0 and 1 and the first button would sell what the second one shows.
    b->onClick.addListener([self, id] {
      if (Kiv_StoreManager* s = self.get()) s->PurchaseVirtualItem(id);
    });
  }
  UpdateCoins();
}

// Refreshing per frame lets coins earned or spent elsewhere show up without telling the store.
void Kiv_StoreManager::onLateFrame() { UpdateCoins(); }

void Kiv_StoreManager::PurchaseVirtualItem(int id) {
  if (id < 0 || id >= static_cast<int>(VirtualItems.size())) {
    Log::warn("Kiv_StoreManager on \"", gameObject().path(), "\": no item ", id, " (", VirtualItems.size(),
              " items); nothing bought");
    return;
  }
  // This reference is still read after the receiver has run, so a receiver must not resize
  // VirtualItems.
  const VirtualItem& item = VirtualItems[static_cast<size_t>(id)];
  // A negative price would pass the balance check and add coins: 10 coins at a price of -5 would
  // become 15. A price of 0 is allowed.
  if (item.Price < 0 || item.AmountToGive <= 0) {
    Log::warn("Kiv_StoreManager on \"", gameObject().path(), "\": VirtualItems[", id, "] (\"", item.Name,
              "\") has Price ", item.Price, " and AmountToGive ", item.AmountToGive,
              "; an item costs 0 or more coins and gives at least 1. Not sold");
    return;
  }
  SaveData& save = SaveData::Instance.get();
  // A balance equal to the price is enough: 100 coins buy an item for 100 and leave 0.
  if (save.Coins < item.Price) return;
  const StoreItemReceivers::Receiver* receive = StoreItemReceivers::Instance().find(item.ItemKey);
  if (!receive) {
    Log::warn("Kiv_StoreManager on \"", gameObject().path(), "\": nothing in the game receives \"", item.ItemKey,
              "\" (VirtualItems[", id, "] \"", item.Name, "\"); not sold, the coins are kept");
    return;
  }
  // The handover comes before the payment, so a refusal needs no refund.
  if (!(*receive)(item.AmountToGive)) {
    Log::info("Store: \"", item.Name, "\" could not be handed over now; not sold, the coins are kept");
    return;
  }
  // 250 coins and a price of 100 leave 150. Saving has to follow the subtraction, or the old
  // balance would be stored.
  save.Coins -= item.Price;
  Kiv_SaveLoad::SaveProgress();
  Log::info("Store: bought \"", item.Name, "\" (", item.AmountToGive, " ", item.ItemKey, ") for ", item.Price,
            " coins");
  UpdateCoins();
}

void Kiv_StoreManager::UpdateCoins() {
  if (Text* t = Coins.get()) t->setText(std::to_string(SaveData::Instance->Coins));
}

void Kiv_StoreManager::CloseStore() {
  // Sets the scale to 1 outright; a different scale from before the store opened is not restored.
  engine().time().setTimeScale(1.0f);
  flowSetAudioPaused(false);
  gameObject().setActive(false);
}

void Kiv_StoreManager::reflect(Reflect<Kiv_StoreManager>& r) {
  r.field("VirtualItems", &Kiv_StoreManager::VirtualItems).field("Coins", &Kiv_StoreManager::Coins);
  r.op("PurchaseVirtualItem", &Kiv_StoreManager::PurchaseVirtualItem);
  r.op("UpdateCoins", &Kiv_StoreManager::UpdateCoins);
  r.op("CloseStore", &Kiv_StoreManager::CloseStore);
}

// ---- Offer wall ----

Kiv_OfferWall* Kiv_OfferWall::Instance() { return offerWallSlot.get(); }

void Kiv_OfferWall::onCreate() { offerWallSlot.claim(this); }

void Kiv_OfferWall::onStart() {
  if (GameObject* o = OfferWall.get()) o->setActive(false);
}

// Pairs with the claim in onCreate, so that Instance() does not go on handing out a destroyed
// wall.
void Kiv_OfferWall::onDestroy() { offerWallSlot.release(this); }

void Kiv_OfferWall::Cancel() {
  engine().time().setTimeScale(1.0f);
  if (GameObject* o = OfferWall.get()) o->setActive(false);
}

void Kiv_OfferWall::reflect(Reflect<Kiv_OfferWall>& r) {
  r.field("OfferWall", &Kiv_OfferWall::OfferWall);
  r.op("Cancel", &Kiv_OfferWall::Cancel);
}

}  // namespace ts
