/*
 * Writes a currency balance and fills one shelf from the market service. Start runs InitStore,
 * which sets the label and sends GET_SHELF; the answer reaches OnGotShelf through the subscription
 * held between OnEnable and OnDisable. OnGotShelf checks the identity and the container count,
 * then leaves the display to the IShelfBase component. An answer that fails a check is not asked
 * for again here.
 */
#include "lobby/windows/ui_store_window.h"

#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "lobby/services/market_controller.h"
#include "lobby/services/user_controller.h"
#include "lobby/windows/i_shelf_base.h"
#include "store/store.h"

#define PATCH_CLASS UIStoreWindow

namespace qemo {

UIStoreWindow::~UIStoreWindow() = default;

void UIStoreWindow::Bind(engine::ClassBinder<UIStoreWindow>& c) {
  c.Field("CurrencyNum", &UIStoreWindow::CurrencyNum)
      .Field("ShelfTemplate", &UIStoreWindow::ShelfTemplate)
      .Field("MarketKey", &UIStoreWindow::MarketKey)
      .Field("CurrencyKey", &UIStoreWindow::CurrencyKey);
}

void UIStoreWindow::Start() {
  PATCHABLE_VOID(Start);
  InitStore();
}

void UIStoreWindow::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  Store::Root()->Register(this, MarketController::GOT_SHELF,
                          [this](Store* sender, ObserverCallbackEventArgs& e) { OnGotShelf(sender, e); }, 0);
}

void UIStoreWindow::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  Store::Root()->Unregister(this);
}

void UIStoreWindow::InitStore() {
  PATCHABLE_VOID(InitStore);
  // Written once: the label does not follow later changes of the balance.
  if (engine::Label* balance = CurrencyNum.Get()) {
    balance->SetText(std::to_string(Store::Root()->GetInt(std::string(UserController::USER_PATH) + "." + CurrencyKey)));
  }
  // Kept before the command is sent, so that OnGotShelf can tell this window's answer from those
  // to other requests under the same key.
  _identity = DataUtil::GenerateIdentity();
  Store::Root()->Do(MarketController::GET_SHELF, MakeObject({{"identity", _identity}, {"type", MarketKey}}));
}

void UIStoreWindow::OnGotShelf(Store* sender, ObserverCallbackEventArgs& e) {
  PATCHABLE_VOID(OnGotShelf, sender, e.Context);
  const JsonObjectPtr context = e.Context.Object();
  if (!context) return;
  // Stored ahead of the identity check, so Data() holds the latest answer object seen, possibly
  // one meant for another request. StoreType() changes only with a matching answer.
  _data = context;
  if (!JsonUtil::IsIdentity(context, _identity)) return;
  const JsonObjectPtr shelf = JsonUtil::GetObject(context, "shelf");
  const JsonArrayPtr containers = JsonUtil::GetArray(shelf, "containers");
  _storeType = JsonUtil::Get<std::string>(shelf, "type");
  // The type above is already stored at this point, so StoreType() is updated even when the shelf
  // is refused here.
  if (!containers || containers->size() != 1) {
    // The count part reads "2" for two containers, "no" for a shelf without the array and "no
    // shelf, no" when the shelf itself is absent.
    engine::Log::Info("UIStoreWindow: the shelf of " + MarketKey + " has " +
                      (containers ? std::to_string(containers->size()) : std::string(shelf ? "no" : "no shelf, no")) +
                      " containers; nothing is shown");
    return;
  }
  // The handle is typed as a plain component, so the interface has to be found at run time. An
  // empty handle and a component of another kind both give null and end in the warning.
  IShelfBase* target = dynamic_cast<IShelfBase*>(ShelfTemplate.Get());
  if (!target) {
    engine::Log::Warning("UIStoreWindow: ShelfTemplate is no shelf; nothing is shown");
    return;
  }
  target->InitShelf(_storeType, (*containers)[0].Object());
}

}  // namespace qemo
