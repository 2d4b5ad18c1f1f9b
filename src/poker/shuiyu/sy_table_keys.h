// The local poker events that the table parts raise and handle on the root store by name
// (both poker games use the same names). Their contexts: none, except "SySendCoins"
// {"winners": [seat], "losers": [seat], "bankerIndex": seat}, "OnSetPlayingSignal"
// {"playing", "orientation", "uid"} and "OnSetInviteButton" {"uid"}.
#pragma once

namespace qemo::poker {

class SyTableKeys {
 public:
  // The banker scramble of a new round begins: the start effect plays.
  static constexpr const char* SY_BANK = "SyBank";
  static constexpr const char* SY_BANK_FINISHED = "SyBankFinished";
  static constexpr const char* SY_BET = "SyBet";
  static constexpr const char* SY_BET_FINISHED = "SyBetFinished";
  static constexpr const char* SY_CHECK_CARDS = "SyCheckCards";
  // Betting begins: the controller deals.
  static constexpr const char* SY_DEAL_CARD = "SyDealCard";
  // A seat's 3D deal, and the whole deal, has ended.
  static constexpr const char* SY_DEAL_CARD_FINISHED = "SyDealCardFinished";
  // The viewing player's first group is shown: the group buttons appear.
  static constexpr const char* SY_CHOOSE_CARD_GROUP = "SyChooseCardGroup";
  static constexpr const char* SY_SEND_COINS = "SySendCoins";
  static constexpr const char* SY_SEND_COINS_FINISHED = "SySendCoinsFinished";
  static constexpr const char* SY_SHOW_TIME = "SyShowTime";
  static constexpr const char* SY_HIDE_TIME = "SyHideTime";
  static constexpr const char* SY_SHOW_RESULT_BEGIN = "SyShowResultBegin";
  static constexpr const char* SY_SHOW_RESULT_END = "SyShowResultEnd";
  static constexpr const char* ON_SET_PLAYING_SIGNAL = "OnSetPlayingSignal";
  static constexpr const char* ON_SET_INVITE_BUTTON = "OnSetInviteButton";
  // A seat's calls changed: the call buttons refresh.
  static constexpr const char* SY_DIALOGUE_BUTTON_UPDATE = "SyDialogueButton.Update";
};

}  // namespace qemo::poker
