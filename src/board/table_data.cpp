/*
 * Holds back a table scene's handler registrations until the board has answered, then makes them
 * and lets later ones through at once. The constructor starts a routine that, at the end of the
 * frame, sends the board an initiate request; the answer sets the flag and empties two queues, key
 * handlers first and path observers second. From then on both registration methods go straight to
 * the base store. The button handlers pass a click on to the root store or to the invitation.
 */
#include "board/table_data.h"

#include <utility>

#include "board/board_keys.h"
#include "board/invitation.h"
#include "core/patch_slot.h"
#include "engine/runtime/routine_patch.h"
#include "store/store_path.h"

#define PATCH_CLASS TableData

namespace qemo {

namespace {

ObserverPtr MakeObserver(const void* registrant, std::string key, ObserverCallback handler) {
  auto observer = std::make_shared<Observer>();
  observer->Registrant = registrant;
  observer->Key = std::move(key);
  observer->Callback = std::move(handler);
  return observer;
}

}  // namespace

TableData::TableData() : Store({StorePath::BOARD_PLAYERS}) {
  PATCHABLE_VOID(TableData);
  SetLocal(ON_INITED, false);
  // Hosted by the store itself, so it ends with a scene that unloads within its frame; it
  // waits for the end of the frame, after the derived store has bound its keys.
  StartRoutine(Init());
}

TableData::~TableData() = default;

void TableData::RegisterCallBack(const void* registrant, const std::string& key, ObserverCallback handler) {
  PATCHABLE_VOID(RegisterCallBack, registrant, key, handler);
  if (_isInited) {
    Register(registrant, key, std::move(handler), 0);
  } else {
    _registers.push_back(MakeObserver(registrant, key, std::move(handler)));
  }
}

void TableData::OnUpdated(const void* registrant, const std::string& path, ObserverCallback handler) {
  PATCHABLE_VOID(OnUpdated, registrant, path, handler);
  if (_isInited) {
    Updated(registrant, path, std::move(handler), 0);
  } else {
    _updateds.push_back(MakeObserver(registrant, path, std::move(handler)));
  }
}

void TableData::Unregister(const void* registrant) {
  PATCHABLE_VOID(Unregister, registrant);
  // Matches by address, and works on queued entries; the base call below removes what is already
  // registered.
  auto mine = [registrant](const ObserverPtr& o) { return o->Registrant == registrant; };
  std::erase_if(_registers, mine);
  std::erase_if(_updateds, mine);
  Store::Unregister(registrant);
}

engine::Routine TableData::Init() {
  PATCHABLE_ROUTINE(Init);
  co_await engine::EndOfFrame();
  // The board answers at once, before it raises its first table event.
  Store::Initiate(this, BoardKeys::BOARD, [this](Store* s, ObserverCallbackEventArgs& e) { OnInited(s, e); });
}

void TableData::OnInited(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnInited, sender, args.Context);
  // Written while `_isInited` is still false: whatever registers in response joins the queues and
  // is picked up by the loops below.
  SetLocal(ON_INITED, true);
  _isInited = true;
  // Registered one by one: a handler registered now may queue or register more.
  while (!_registers.empty()) {
    ObserverPtr observer = std::move(_registers.front());
    // Taken out before the call, since the handler may unregister and so erase from this same
    // deque.
    _registers.pop_front();
    Register(observer->Registrant, observer->Key, std::move(observer->Callback), 0);
  }
  // Runs second because an observer here is called at once with its value, and may then raise a
  // key whose handler has to be in place.
  while (!_updateds.empty()) {
    ObserverPtr observer = std::move(_updateds.front());
    _updateds.pop_front();
    Updated(observer->Registrant, observer->Key, std::move(observer->Callback), 0);
  }
}

void TableData::OnClickReady(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnClickReady, sender, args.Context);
  Root()->Do(BoardKeys::READY);
}

void TableData::OnClickLeave(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnClickLeave, sender, args.Context);
  if (Root()->GetBool(BoardKeys::GAME_OVER)) return;
  Root()->Do(BoardKeys::LEAVE);
}

void TableData::OnClickInvite(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnClickInvite, sender, args.Context);
  Invitation::Invite();
}

void TableData::OnClickStart(Store* sender, ObserverCallbackEventArgs& args) {
  PATCHABLE_VOID(OnClickStart, sender, args.Context);
  Root()->Do(BoardKeys::START);
}

}  // namespace qemo
