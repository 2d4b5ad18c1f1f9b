/*
 * Composes a room invitation and hands it to the bridge for sharing as a title, a text, a link and
 * an icon. Invite takes the rules from the room's config, and the code and seats from BoardTree;
 * without a config it shares nothing. The game type selects which helper words the rules. Each
 * rule piece starts with its own separator, so the pieces can be appended straight after the
 * number of rounds.
 */
#include "board/invitation.h"

#include <cstddef>
#include <cstdint>

#include "board/board_info.h"
#include "board/board_keys.h"
#include "board/board_read.h"
#include "board/board_tree.h"
#include "content/resource_keys.h"
#include "core/patch_slot.h"
#include "services/bridge.h"
#include "store/store.h"

#define PATCH_CLASS Invitation

namespace qemo {

namespace {

int32_t ConfigInt(const JsonObjectPtr& config, const char* key) { return BoardRead::DicInt(config, key); }

// The piece of a coded rule; a code outside the list takes the first piece.
template <size_t N>
const char* Piece(const char* const (&pieces)[N], int32_t code) {
  // With three pieces, code 2 gives the third, while 0, 3 and -1 give the first. The test for a
  // positive code comes before the cast, which would make a negative one huge.
  return pieces[code > 0 && static_cast<size_t>(code) < N ? code : 0];
}

std::string ShuiYuText(const JsonObjectPtr& config) {
  static constexpr const char* kWinRules[] = {"、皆水鱼比头尾", "、皆水鱼庄家赢", "、皆水鱼比鱼头"};
  static constexpr const char* kDealers[] = {"、投骰坐庄", "、轮庄", "、抢庄", "、水鱼坐庄", "、霸王庄", "、翻牌坐庄"};
  // A joker, win rule 1 and dealer type 2 together give "、有鬼、皆水鱼庄家赢、抢庄".
  std::string text = ConfigInt(config, "hasJoker") != 0 ? "、有鬼" : "、无鬼";
  text += Piece(kWinRules, ConfigInt(config, "winRule"));
  text += Piece(kDealers, ConfigInt(config, "decideDealerType"));
  return text;
}

std::string MahjongText(const JsonObjectPtr& config) {
  std::string text = ConfigInt(config, "phjp") != 0 ? "、平胡可以接炮" : "、平胡只能自摸";
  if (ConfigInt(config, "ssy") != 0) text += "、可胡十三幺";
  // This rule and the next are worded when their value is 0, the reverse of the one above.
  if (ConfigInt(config, "canFengHuSanBi") == 0) text += "、免封胡三比";
  if (ConfigInt(config, "hasZi") == 0) text += "、无字";
  // A count of 2 adds "、买2匹马"; 0 adds nothing.
  if (const int32_t bonus = ConfigInt(config, "bonusCount"); bonus != 0)
    text += "、买" + std::to_string(bonus) + "匹马";
  return text;
}

}  // namespace

std::optional<std::string> Invitation::GetConfigPaymentTypeText() {
  PATCHABLE_STATIC(GetConfigPaymentTypeText);
  JsonObjectPtr config = BoardInfo::Config();
  if (!config) return std::nullopt;
  // Null is returned only without a config. A payment type that is missing or not "aa" gives an
  // empty string, which leaves the title unchanged.
  return BoardRead::DicText(config, "paymentType") == std::optional<std::string>("aa") ? "（房费均摊）" : "";
}

void Invitation::Invite() {
  PATCHABLE_STATIC_VOID(Invite);
  JsonObjectPtr config = BoardInfo::Config();
  if (!config) return;
  const std::string code = BoardTree::Id();
  const std::string url = Store::Root()->GetString(ResourceKeys::JOIN_ROOM_URL_PATH) + "?action=join&code=" + code +
                          "&channel=" + Bridge::Instance()->GetChannel();
  int32_t seated = 0;
  if (JsonArrayPtr players = BoardTree::Players()) {
    for (const JsonValue& seat : *players) {
      // Empty seats stay in the players array, so its length is not the number of people. Three
      // users at a table for four read as "3/4".
      if (BoardRead::Int(seat.Object(), "uid") != 0) ++seated;
    }
  }
  const std::string head = "房间号：" + code + "   模式：";
  const std::string payment = GetConfigPaymentTypeText().value_or("");
  const std::string count =
      "   人数：" + std::to_string(seated) + "/" + std::to_string(ConfigInt(config, "maxPlayers"));
  const std::string rounds = std::to_string(ConfigInt(config, "maxRound")) + "局";
  const std::string game = Store::Root()->GetString(BoardKeys::TYPE);
  std::string title, text, imageUrl;
  // The two types "sy" and "dhsy" share rule wording and icon and differ only in the title. Any
  // other type is presented as mahjong.
  if (game == "sy" || game == "dhsy") {
    title = head + (game == "sy" ? "经典水鱼" : "大话水鱼") + payment + count;
    text = rounds + ShuiYuText(config) + "。";
    imageUrl = Store::Root()->GetString(ResourceKeys::SY_ICON_URL_PATH);
  } else {
    title = head + "Lindar麻将" + payment + count;
    text = rounds + MahjongText(config) + "。";
    imageUrl = Store::Root()->GetString(ResourceKeys::ICON_URL_PATH);
  }
  Bridge::Instance()->ShareUrl(title, text, url, imageUrl);
}

}  // namespace qemo
