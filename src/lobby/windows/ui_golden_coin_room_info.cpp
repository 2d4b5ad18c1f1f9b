/*
 * Shows one coin-room level in a cell and joins that level on a tap. SetData reads the level's
 * JSON once, keeps its id and fills the widgets; OnClick later needs nothing but that id. The
 * special rule depends on the current scene: a bonus count in the one named by MAHJONG_SCENE_ID, a
 * joker flag in the others.
 */
#include "lobby/windows/ui_golden_coin_room_info.h"

#include <cstdio>

#include "content/navigation.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "store/store.h"
#include "store/store_path.h"

#define PATCH_CLASS UIGoldenCoinRoomInfo

namespace qemo {

namespace {

constexpr const char* MAHJONG_SCENE_ID = "qemo";

std::string SceneId() { return Navigation::Instance()->CurrentSceneContextSceneId(); }

}  // namespace

ENGINE_CLASS(UIGoldenCoinRoomInfo, engine::Component, "Qemo.UIGoldenCoinRoomInfo");

UIGoldenCoinRoomInfo::~UIGoldenCoinRoomInfo() = default;

void UIGoldenCoinRoomInfo::Bind(engine::ClassBinder<UIGoldenCoinRoomInfo>& c) {
  c.Field("Title", &UIGoldenCoinRoomInfo::Title)
      .Field("Antes", &UIGoldenCoinRoomInfo::Antes)
      .Field("Range", &UIGoldenCoinRoomInfo::Range)
      .Field("Bonus", &UIGoldenCoinRoomInfo::Bonus)
      .Field("BG", &UIGoldenCoinRoomInfo::BG)
      .Field("Mark", &UIGoldenCoinRoomInfo::Mark)
      .Method("OnClick", &UIGoldenCoinRoomInfo::OnClick);
}

std::string UIGoldenCoinRoomInfo::AmountText(int64_t n) {
  PATCHABLE_STATIC(AmountText, n);
  // Up to 99999 the digits are shown in full. Above that, 100000 gives "10万" and 123456 gives
  // "12.3456万": %.7g keeps at most seven significant digits and drops trailing zeros.
  if (n <= 99999) return std::to_string(n);
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(static_cast<float>(n) / 10000.0f));
  return std::string(text) + "万";
}

void UIGoldenCoinRoomInfo::SetData(const JsonObjectPtr& data) {
  PATCHABLE_VOID(SetData, data);
  _data = data;
  // Read here, so that an id that is no level's id leaves the cell out instead of failing a tap.
  _id = JsonUtil::Get<int32_t>(data, "id");
  static constexpr const char* kTitles[] = {"Golden_Title1", "Golden_Title2", "Golden_Title3"};
  static constexpr const char* kBoxes[] = {"Golden_BoxG", "Golden_BoxC", "Golden_BoxB"};
  const int32_t level = JsonUtil::Get<int32_t>(data, "level");
  // Levels count from 1 and the arrays from 0, so level 1 takes Golden_Title1 and Golden_BoxG. For
  // a level outside 1 to 3 the template's sprites stay, and the check keeps the index inside the
  // arrays.
  if (level >= 1 && level <= 3) {
    if (engine::Sprite* title = Title.Get()) title->SetSpriteName(kTitles[level - 1]);
    if (engine::Sprite* bg = BG.Get()) bg->SetSpriteName(kBoxes[level - 1]);
  }
  if (engine::Label* antes = Antes.Get()) antes->SetText(AmountText(JsonUtil::Get<int64_t>(data, "baseScore")));
  const int64_t minScore = JsonUtil::Get<int64_t>(data, "minScore");
  const int64_t maxScore = JsonUtil::Get<int64_t>(data, "maxScore");
  if (engine::Label* range = Range.Get()) {
    // A minimum of 1000 with a maximum of 50000 reads "1000-50000"; with NO_MAX_SCORE as the
    // maximum it reads "1000以上".
    range->SetText(maxScore == NO_MAX_SCORE ? AmountText(minScore) + "以上"
                                            : AmountText(minScore) + "-" + AmountText(maxScore));
  }
  engine::GameObject* mark = Mark.Get();
  if (SceneId() == MAHJONG_SCENE_ID) {
    const int32_t bonusCount = JsonUtil::Get<int32_t>(data, "bonusCount");
    if (mark) mark->SetActive(bonusCount > 0);
    // With a count of 0 the mark is hidden and the label's text is not rewritten.
    if (engine::Label* bonus = Bonus.Get(); bonus && bonusCount >= 1) {
      bonus->SetText(std::to_string(bonusCount) + "马场");
    }
  } else {
    const bool hasJoker = JsonUtil::Get<bool>(data, "hasJoker");
    if (mark) mark->SetActive(hasJoker);
    if (engine::Label* bonus = Bonus.Get()) bonus->SetText(hasJoker ? "有鬼牌" : "无鬼牌");
  }
}

void UIGoldenCoinRoomInfo::OnClick() {
  PATCHABLE_VOID(OnClick);
  // The id is the one SetData stored; type 2 marks the request as a gold-room join.
  Store::Root()->Do(StorePath::BOARD_JOIN_ROOM, MakeObject({{"type", 2}, {"id", _id}}));
}

}  // namespace qemo
