// The base of every table scene's store (the mahjong table, both poker tables): "players…"
// paths are the root's "board.players…", every other path but the local "OnInited" goes to
// the root as it stands. Registrations made through it wait until the board has answered
// the table's initiation, so every handler of the table is in place before the board
// raises its first table event. The table buttons' common keys have their handlers here;
// each table store binds those it answers. Main thread only.
#pragma once

#include <deque>
#include <string>

#include "engine/runtime/routine.h"
#include "store/store.h"

namespace qemo {

class TableData : public Store {
 public:
  // Local: false until the board has answered, then true.
  static constexpr const char* ON_INITED = "OnInited";
  static constexpr const char* ON_CLICK_READY = "OnClickReady";
  static constexpr const char* ON_CLICK_LEAVE = "OnClickLeave";
  static constexpr const char* ON_CLICK_INVITE = "OnClickInvite";
  static constexpr const char* ON_CLICK_START = "OnClickStart";

  ~TableData() override;

  // At once once the board has answered, else queued until then (priority 0 either way).
  void RegisterCallBack(const void* registrant, const std::string& key, ObserverCallback handler);
  // A change observer of the path, called at once with its value when it takes effect.
  void OnUpdated(const void* registrant, const std::string& path, ObserverCallback handler);
  // Also drops what the registrant still has queued, so nothing calls it after it is gone.
  using Store::Unregister;
  void Unregister(const void* registrant) override;
  bool IsInited() const { return _isInited; }

 protected:
  // Sets "OnInited" false and starts the initiation on the store itself (not on the
  // main-thread runner), so it ends with a store dropped within its first frame.
  TableData();

  // The common key handlers (sender and args are not read): "board.ready", "board.leave"
  // (nothing once "board.gameOver" is true), the room's invitation, "board.start".
  void OnClickReady(Store* sender, ObserverCallbackEventArgs& args);
  void OnClickLeave(Store* sender, ObserverCallbackEventArgs& args);
  void OnClickInvite(Store* sender, ObserverCallbackEventArgs& args);
  void OnClickStart(Store* sender, ObserverCallbackEventArgs& args);

 private:
  engine::Routine Init();
  void OnInited(Store* sender, ObserverCallbackEventArgs& args);

  bool _isInited = false;
  std::deque<ObserverPtr> _registers;
  std::deque<ObserverPtr> _updateds;
};

}  // namespace qemo
