// One player's board on the final result of a private room: name, avatar, room total,
// the first statistics line, the rank medal and the owner mark. State tells readers
// (the record share board) whether the avatar has arrived.
#pragma once

#include <cstdint>

#include "core/json.h"
#include "core/operation.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/label.h"
#include "engine/widgets/sprite.h"
#include "engine/widgets/texture_widget.h"

namespace qemo::mahjong {

class UIPlayerFinalResultBoard : public engine::Component {
 public:
  static void Bind(engine::ClassBinder<UIPlayerFinalResultBoard>& c);

  // Reads "nickname", "portrait", "score", "isOwner", "result"."info" and the "rank" the
  // window set.
  void SetData(const JsonObjectPtr& player);

  // Set in the template; RoomOwner and RankIcon may be absent.
  engine::Handle<engine::Label> Nickname;
  engine::Handle<engine::TextureWidget> Avatar;
  engine::Handle<engine::Label> WinCount;
  engine::Handle<engine::Label> LoseScore;
  engine::Handle<engine::Label> WinScore;
  engine::Handle<engine::GameObject> RoomOwner;
  engine::Handle<engine::Sprite> RankIcon;

  OperationState State = OperationState::Processing;
};

}  // namespace qemo::mahjong

#undef PATCH_CLASS
