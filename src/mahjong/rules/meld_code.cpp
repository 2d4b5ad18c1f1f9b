/*
 * Sorts a numeric meld code into a kind by its hundreds, and tells which kinds are kongs.
 */
#include "mahjong/rules/meld_code.h"

#include "core/patch_slot.h"

#define PATCH_CLASS MeldCode

namespace qemo::mahjong {

MeldCode::Kind MeldCode::Decode(int32_t code) {
  PATCHABLE_STATIC(Decode, code);
  // Division truncates toward zero: codes below 100 (negative ones too) give no group.
  switch (code / 100) {
    case 1: return Kind::Chow;
    case 2: return Kind::Pung;
    case 3:
      if (code == 301) return Kind::ConcealedKong;
      if (code == 302) return Kind::ExposedKong;
      if (code == 303) return Kind::AddedKong;
      return Kind::OtherKong;
    case 4: return Kind::Win;
    case 8: return Kind::RobbedKong;
    default: return Kind::Other;
  }
}

bool MeldCode::IsKong(Kind kind) {
  PATCHABLE_STATIC(IsKong, kind);
  // RobbedKong does not count as a kong here, so callers that want it must test for it separately.
  return kind == Kind::ConcealedKong || kind == Kind::ExposedKong || kind == Kind::AddedKong ||
         kind == Kind::OtherKong;
}

}  // namespace qemo::mahjong
