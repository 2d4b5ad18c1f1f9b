// The logic of the alms window, hosted by its DataBehaviour: the player takes the coins
// at once ("getreward") or after sharing the game's download link ("share"), which claims
// them only when the share went through. The window's data, the server's alms
// configuration, is shown by the template's bindings; the server hides the window.
#pragma once

#include <string>

#include "core/json.h"
#include "engine/runtime/game_object.h"
#include "patch/logic_class.h"

namespace qemo {

class UIAlmsWindow : public LogicObject {
 public:
  static constexpr const char* SHARE = "share";
  static constexpr const char* GET_REWARD = "getreward";
  // The download-link share's texts, shared with the other download-link shares.
  static constexpr const char* SHARE_TITLE =
      "TavrinLindar麻将：Lindar首款3D麻将，最正宗的打法，还有经典水鱼玩法，安全无外挂，活动福利送不停";
  static constexpr const char* SHARE_TEXT = "好友约牌，规则自定！随打随进，不用等待！";
  static constexpr const char* DOWNLOAD_URL = "DownloadUrl";
  // The scene id whose shares show the poker game's icon.
  static constexpr const char* SY_SCENE_ID = "sy";

  static void Bind(LogicBinder<UIAlmsWindow>& c);

  void InitSceneObject(engine::GameObject* window);
  JsonValue HandleData(std::string sender, JsonValue data, std::string key);
  void OnDestroy();

  engine::GameObject* Window() const { return _window.Get(); }

 private:
  void Share();

  engine::Handle<engine::GameObject> _window;
};

}  // namespace qemo
