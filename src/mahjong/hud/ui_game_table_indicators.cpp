// The declaration and loss effects on the seats, the turn indicator, the network
// indicator with its connecting mask and the voice-message indicators.
#include <algorithm>
#include <initializer_list>
#include <memory>

#include "content/resource_keys.h"
#include "board/board_read.h"
#include "core/json_util.h"
#include "core/operation.h"
#include "core/patch_slot.h"
#include "engine/runtime/routine_patch.h"
#include "mahjong/hud/ui_game_player.h"
#include "mahjong/hud/ui_game_table.h"
#include "mahjong/hud/ui_mahjong_action_board.h"
#include "mahjong/hud/ui_mahjong_declaration_effect.h"
#include "mahjong/hud/ui_player_info.h"
#include "mahjong/rules/meld_code.h"
#include "net/session/network_state.h"
#include "store/store.h"
#include "ui/windows/notices/game_toast_data.h"
#include "ui/windows/notices/ui_game_toast_controller.h"

#define PATCH_CLASS UIGameTable

namespace qemo::mahjong {

namespace {

// True when at least one number in the array is among the wanted codes. Entries that are not
// numbers are skipped, and a value that is not an array matches nothing.
bool Contains(const JsonValue& kinds, std::initializer_list<int32_t> wanted) {
  const JsonArray* list = kinds.ArrayRaw();
  if (!list) return false;
  return std::any_of(list->begin(), list->end(), [&](const JsonValue& kind) {
    if (!kind.IsNumber()) return false;
    const int32_t k = BoardRead::IntOf(kind);
    return std::find(wanted.begin(), wanted.end(), k) != wanted.end();
  });
}

// A missing list or a value of another type counts as empty, so both effect functions fall back to
// their plain effect for it.
bool Empty(const JsonValue& kinds) {
  const JsonArray* list = kinds.ArrayRaw();
  return !list || list->empty();
}

}  // namespace

// Picks the effect from the meld code first and, for a win only, from the list of kinds. Chows and
// other codes give -1, which means no effect.
int32_t UIGameTable::DeclaredEffect(int32_t type, const JsonValue& kinds) {
  PATCHABLE_STATIC(DeclaredEffect, type, kinds);
  auto e = [](EffectType t) { return static_cast<int32_t>(t); };
  const MeldCode::Kind kind = MeldCode::Decode(type);
  if (kind == MeldCode::Kind::Pung) return e(EffectType::Peng);
  if (MeldCode::IsKong(kind)) return e(EffectType::Gang);
  if (kind != MeldCode::Kind::Win) return -1;
  if (Empty(kinds)) return e(EffectType::Hu);
  // The order of these tests is the priority when several kinds are present: [601, 501] gives
  // GangShangHua because 501 is tested before 601, while [601] alone gives HaiDiLao. A list with
  // none of these codes ends at Hu.
  if (Contains(kinds, {602})) return e(EffectType::TianHu);
  if (Contains(kinds, {603})) return e(EffectType::DiHu);
  if (Contains(kinds, {501, 507, 508, 509, 510, 511, 512})) return e(EffectType::GangShangHua);
  if (Contains(kinds, {503, 514})) return e(EffectType::QiangGangHu);
  if (Contains(kinds, {601})) return e(EffectType::HaiDiLao);
  return e(EffectType::Hu);
}

int32_t UIGameTable::LostEffect(int32_t winnerCount, const JsonValue& lostTypes) {
  PATCHABLE_STATIC(LostEffect, winnerCount, lostTypes);
  auto e = [](EffectType t) { return static_cast<int32_t>(t); };
  // Several winners decide the effect alone, whatever lostTypes holds, and no winner gives -1.
  // With exactly one winner the first matching code decides, so [506, 502] gives GangShangPao.
  if (winnerCount > 1) return e(EffectType::YPDX);
  if (winnerCount < 1) return -1;
  if (Empty(lostTypes)) return e(EffectType::DianPao);
  if (Contains(lostTypes, {502})) return e(EffectType::GangShangPao);
  if (Contains(lostTypes, {505})) return e(EffectType::QuanQiuPao);
  if (Contains(lostTypes, {506})) return e(EffectType::HaiDiPao);
  return e(EffectType::DianPao);
}

void UIGameTable::OnMahjongAction(const JsonValue& context) {
  PATCHABLE_VOID(OnMahjongAction, context);
  if (const JsonObjectPtr declared = context.Object()) {
    const JsonObjectPtr meld = JsonUtil::GetObject(declared, "meld");
    const JsonValue* kinds = meld ? meld->Find("types") : nullptr;
    // Without a "types" entry a null value is passed, which counts as empty, so a win then shows
    // the plain Hu effect.
    const int32_t effect = DeclaredEffect(meld ? BoardRead::Int(meld, "type") : 0, kinds ? *kinds : JsonValue());
    UIGamePlayer* seat = Seat(BoardRead::Int(declared, "index"));
    // The -1 result has to be filtered out before the cast, since it is not an EffectType.
    if (UIMahjongDeclarationEffect* effects = seat ? seat->Effect.Get() : nullptr; effects && effect >= 0) {
      effects->ShowEffect(static_cast<EffectType>(effect));
    }
  }
  // Outside the context check on purpose of order: the buttons go away after any action, even one
  // whose context is not an object.
  if (UIMahjongActionBoard* board = ActionBoard.Get()) board->HideButtons();
}

// The context is taken by value so that the coroutine owns it across its suspension; a reference
// could outlive the caller's value.
engine::Routine UIGameTable::OnLost(JsonValue context) {
  PATCHABLE_ROUTINE(OnLost, context);
  if (const JsonObjectPtr lost = context.Object()) {
    const JsonValue* types = lost->Find("lostTypes");
    const int32_t effect = LostEffect(BoardRead::Int(lost, "winnerCount"), types ? *types : JsonValue());
    UIGamePlayer* seat = Seat(BoardRead::Int(lost, "index"));
    if (UIMahjongDeclarationEffect* effects = seat ? seat->Effect.Get() : nullptr; effects && effect >= 0) {
      effects->ShowEffect(static_cast<EffectType>(effect));
    }
  }
  // The effect has already been shown by now; the wait for a frame only ends the routine.
  co_await engine::NextFrame{};
}

// Swaps the lit segment and its unlit background so that one of the pair is active. The index is
// the seat's orientation, not its place in GamePlayer. Values outside 0 to 3 are ignored, and each
// list is checked by its own size because the scene may fill them differently.
void UIGameTable::SetSignal(int32_t orientation, bool lit) {
  PATCHABLE_VOID(SetSignal, orientation, lit);
  if (orientation < 0 || orientation >= kSeats) return;
  const auto o = static_cast<size_t>(orientation);
  if (o < PlayingSignal.size()) {
    if (engine::GameObject* segment = PlayingSignal[o].Get()) segment->SetActive(lit);
  }
  if (o < PlayingSignalBG.size()) {
    if (engine::GameObject* unlit = PlayingSignalBG[o].Get()) unlit->SetActive(!lit);
  }
}

void UIGameTable::OnSendCardsFinished() {
  PATCHABLE_VOID(OnSendCardsFinished);
  // Turn signals that arrived before this point were kept dark, so the loop below lights the
  // indicator from what the seat panels hold now.
  HasSentCards = true;
  for (int32_t i = 0; i < kSeats; ++i) {
    UIGamePlayer* seat = Seat(i);
    UIPlayerInfo* info = seat ? seat->PlayerInfo.Get() : nullptr;
    if (info) SetSignal(info->Orientation(), info->IsPlaying());
  }
}

void UIGameTable::OnSetPlayingSignal(const JsonValue& context) {
  PATCHABLE_VOID(OnSetPlayingSignal, context);
  const JsonObjectPtr signal = context.Object();
  if (!signal) return;
  // A signal for a playing seat lights nothing until the tiles are sent; OnSendCardsFinished
  // catches up afterwards.
  SetSignal(BoardRead::Int(signal, "orientation"), JsonUtil::Get<bool>(signal, "playing") && HasSentCards);
  // Each signal rearms the low-time warning that OnTimeUpdated plays once.
  _hasWarning = false;
}

void UIGameTable::OnSetInternetIcon() {
  PATCHABLE_VOID(OnSetInternetIcon);
  const std::string type = Store::Root()->GetString(ResourceKeys::INTERNET_REACHABILITY_TYPE_PATH);
  const double strength = Store::Root()->GetDouble(ResourceKeys::INTERNET_REACHABILITY_STRENGTH_PATH);
  engine::Label* label = NetLabel.Get();
  engine::Sprite* icon = NetIcon.Get();
  const bool wifi = type == "wifi";
  if (label) {
    // Icon and label exclude each other: wifi shows the icon, anything else the label. An unknown
    // type leaves the label active but empty.
    label->gameObject()->SetActive(!wifi);
    label->SetText(type == "2g" ? "2G" : type == "3g" ? "3G" : type == "4g" ? "4G" : "");
  }
  if (icon) {
    icon->gameObject()->SetActive(wifi);
    if (wifi) {
      // The limits are floats widened to double, so a strength that was itself stored as the float
      // 0.7 still reaches the top step. For example 0.8 gives Game_wifi3, 0.5 gives Game_wifi2 and
      // 0.2 gives Game_wifi1.
      icon->SetSpriteName(strength >= static_cast<double>(0.7f)    ? "Game_wifi3"
                          : strength >= static_cast<double>(0.35f) ? "Game_wifi2"
                                                                   : "Game_wifi1");
    }
  }
}

void UIGameTable::OnNetworkStateUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnNetworkStateUpdated, value);
  engine::GameObject* mask = NetworkMask.Get();
  // Null keeps the mask as it is; any other value than Connecting takes it down.
  if (!mask || value.IsNull()) return;
  mask->SetActive(value.IsNumber() && BoardRead::IntOf(value) == static_cast<int32_t>(NetworkState::Connecting));
}

void UIGameTable::OnRecordingUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnRecordingUpdated, value);
  engine::GameObject* speaking = SpeakingObj.Get();
  if (speaking && value.IsBool()) speaking->SetActive(*value.If<bool>());
}

void UIGameTable::OnVolumeUpdated(const JsonValue& value) {
  PATCHABLE_VOID(OnVolumeUpdated, value);
  engine::Sprite* volume = Volume.Get();
  // The level is doubled to fill the sprite sooner: 0.25 fills half of it and 0.5 all of it.
  if (volume && value.IsNumber()) volume->SetFillAmount(static_cast<float>(2 * value.NumberAsDouble()));
}

void UIGameTable::OnShowCancelState(bool cancel) {
  PATCHABLE_VOID(OnShowCancelState, cancel);
  if (engine::Label* label = SubmitState.Get()) label->SetText(cancel ? CANCEL_TEXT : SLIDE_TEXT);
}

void UIGameTable::OnSpeechInited(const Context& context) {
  PATCHABLE_VOID(OnSpeechInited, context);
  const OperationPtr operation = context.Operation();
  if (!operation) return;
  const char* text = nullptr;
  switch (operation->State()) {
    case OperationState::Processing: text = SPEECH_LOGINING; break;
    case OperationState::Successful: text = SPEECH_LOGINED; break;
    case OperationState::Errored: text = SPEECH_FAILED; break;
    // Other states leave before the toast is made, so text is never null below.
    default: return;
  }
  UIGameToastController::AddToast(std::make_shared<GameToastData>(text));
}

}  // namespace qemo::mahjong
