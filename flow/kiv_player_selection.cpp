#include "flow/kiv_player_selection.h"

namespace ts {

// Placeholder bodies: the panel's steps are being written.
void Kiv_PlayerSelection::ReInitializeObject() {}
void Kiv_PlayerSelection::Previous() {}
void Kiv_PlayerSelection::Next() {}
void Kiv_PlayerSelection::BuyCurrentPlayerWithCashPrice() {}
void Kiv_PlayerSelection::BuyCurrentPlayerWithRewardedVideo() {}
void Kiv_PlayerSelection::CheckRewardedVideo() {}
void Kiv_PlayerSelection::PlayLevel() {}
void Kiv_PlayerSelection::BackBtn() {}
void Kiv_PlayerSelection::LocalSavePlayersData() {}
void Kiv_PlayerSelection::UpdateUI() {}
void Kiv_PlayerSelection::onStart() { ReInitializeObject(); }
void Kiv_PlayerSelection::onFrame() {}

void Kiv_PlayerSelection::reflect(Reflect<Kiv_PlayerSelection>& r) {
  using C = Kiv_PlayerSelection;
  r.field("NextScene", &C::NextScene)
      .field("Selection_UI", &C::Selection_UI)
      .field("Players", &C::Players)
      .field("LoadingSequence", &C::LoadingSequence);
  r.op("ReInitializeObject", &C::ReInitializeObject);
  r.op("Previous", &C::Previous);
  r.op("Next", &C::Next);
  r.op("BuyCurrentPlayerWithCashPrice", &C::BuyCurrentPlayerWithCashPrice);
  r.op("BuyCurrentPlayerWithRewardedVideo", &C::BuyCurrentPlayerWithRewardedVideo);
  r.op("CheckRewardedVideo", &C::CheckRewardedVideo);
  r.op("PlayLevel", &C::PlayLevel);
  r.op("BackBtn", &C::BackBtn);
  r.op("LocalSavePlayersData", &C::LocalSavePlayersData);
  r.op("UpdateUI", &C::UpdateUI);
}

}  // namespace ts
