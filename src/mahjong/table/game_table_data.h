// The store of the mahjong table scene: "players…" paths are the root's "board.players…",
// every other path but the local "OnInited" goes to the root as it stands. Registrations
// made through it wait until the board has answered the table's initiation, so every
// handler of the table is in place before the board raises its first table event.
// Main thread only.
#pragma once

#include <deque>
#include <string>

#include "store/store.h"

namespace qemo::mahjong {

class GameTableData : public Store {
 public:
  static constexpr const char* ON_INITED = "OnInited";
  static constexpr const char* ON_CLICK_READY = "OnClickReady";
  static constexpr const char* ON_CLICK_LEAVE = "OnClickLeave";
  static constexpr const char* ON_CLICK_INVITE = "OnClickInvite";
  static constexpr const char* ON_RESET_TABLE = "OnResetTable";
  static constexpr const char* ON_SET_PLAYER_INFO = "OnSetPlayerInfo";
  static constexpr const char* ON_SEND_CARDS_FINISHED = "OnSendCardsFinished";
  static constexpr const char* WIN_PROMPT = "WinPrompt";
  static constexpr const char* ON_SET_INVITE_BUTTON = "OnSetInviteButton";

  GameTableData();
  ~GameTableData() override;

  // At once once the board has answered, else queued until then.
  void RegisterCallBack(const void* registrant, const std::string& key, ObserverCallback handler);
  void OnUpdated(const void* registrant, const std::string& path, ObserverCallback handler);
  // Also drops what the registrant still has queued, so nothing calls it after it is gone.
  using Store::Unregister;
  void Unregister(const void* registrant) override;
  bool IsInited() const { return _isInited; }

 private:
  engine::Routine Init();
  void OnInited(Store* sender, ObserverCallbackEventArgs& args);
  void OnClickReady(Store* sender, ObserverCallbackEventArgs& args);
  void OnClickLeave(Store* sender, ObserverCallbackEventArgs& args);
  void OnClickInvite(Store* sender, ObserverCallbackEventArgs& args);

  bool _isInited = false;
  std::deque<ObserverPtr> _registers;
  std::deque<ObserverPtr> _updateds;
};

}  // namespace qemo::mahjong
