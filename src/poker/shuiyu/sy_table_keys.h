// The local poker events that the table parts raise and handle on the root store by name
// (both poker games use the same names). Their contexts: none.
#pragma once

namespace qemo::poker {

class SyTableKeys {
 public:
  // The banker scramble of a new round begins: the start effect plays.
  static constexpr const char* SY_BANK = "SyBank";
  // A seat's 3D deal, and the whole deal, has ended.
  static constexpr const char* SY_DEAL_CARD_FINISHED = "SyDealCardFinished";
};

}  // namespace qemo::poker
