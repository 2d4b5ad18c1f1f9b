// One player's running total in a stream window: name, avatar, owner mark and the total on
// the win or lose label. An avatar address is asked for only when it changed; lines with a
// cache key share the process's one download queue.
#pragma once

#include <string>

#include "board/player_stream_data.h"
#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/label.h"
#include "engine/widgets/texture_widget.h"

namespace qemo::mahjong {

class UIPlayerStream : public engine::Component {
 public:
  // Defined with the registration, so that any use of the class links it in.
  ~UIPlayerStream() override;
  static void Bind(engine::ClassBinder<UIPlayerStream>& c);

  void SetData(const PlayerStreamData& player);
  void Clear();

  // Set in the template; RoomOwner may be absent, an empty TextureCacheKey loads directly.
  engine::Handle<engine::Label> Nickname;
  engine::Handle<engine::GameObject> RoomOwner;
  engine::Handle<engine::TextureWidget> Avatar;
  engine::Handle<engine::Label> WinScore;
  engine::Handle<engine::Label> LoseScore;
  std::string TextureCacheKey;

 private:
  std::string _lastAvatarUrl;
};

// A small player cell: name, avatar and score.
class UIPlayerScore : public engine::Component {
 public:
  // Defined with the registration, so that any use of the class links it in.
  ~UIPlayerScore() override;
  static void Bind(engine::ClassBinder<UIPlayerScore>& c);

  void SetData(const JsonObjectPtr& player);

  engine::Handle<engine::Label> Nickname;
  engine::Handle<engine::TextureWidget> Avatar;
  engine::Handle<engine::Label> Score;
};

}  // namespace qemo::mahjong

#undef PATCH_CLASS
