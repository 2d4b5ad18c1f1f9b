// A scene script: the Lua text of a scene component, run in an environment table of its
// own inside one Lua state that every LuaBehaviour shares (apart from the patch loader's).
// The environment holds "self" (this component), "sceneObject", "transform" and one entry
// per injection (in list order, so a later one of the same name wins); the state's
// globals show through it. The script's functions oncreated, onactivated, onfirstframe,
// onframe, ondeactivated and onremoved (all optional, without arguments) run at those
// moments; the shared state gets one step of garbage collection per second of game time,
// however many scripts run.
//
// Scene scripts come in scene bundles that nothing signs, so a script runs only when the
// built-in scene of the active scene's name holds that very text, or when its SHA-256 is
// in the verified patch loader's "sceneScripts" (TrustScripts). Any other script is not
// run, with an error line naming the scene object and the digest.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/json_convert.h"
#include "engine/runtime/object.h"
#include "patch/lua_env.h"

namespace qemo {

// A scene object handed to a script under a name. Data: {"name": text, "target": {"$ref": path}}.
struct Injection {
  std::string name;
  engine::Handle<engine::GameObject> target;
};

class LuaBehaviour : public engine::Component {
 public:
  static constexpr double GCInterval = 1.0;
  static constexpr const char* CHUNK_NAME = "LuaBehaviour";

  static void Bind(engine::ClassBinder<LuaBehaviour>& c);

  // The digests (64 hex digits, either case) of the scene scripts a verified loader
  // vouches for; replaces the earlier list.
  static void TrustScripts(const std::vector<std::string>& digests);
  // The script may run here: built in, or its digest trusted.
  static bool MayRun(const std::string& script);
  // The shared state, made on first use and never closed.
  static LuaEnv& SharedState();

  std::string luaScript;
  std::vector<Injection> injections;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void CallScript(LuaEnv::Ref function, const char* name);
  void ReleaseAll();

  static inline double lastGCTime = 0;
  static inline std::set<std::string> trusted_;
  LuaEnv::Ref scriptEnv = LuaEnv::NO_REF;
  LuaEnv::Ref luaOnFirstFrame = LuaEnv::NO_REF;
  LuaEnv::Ref luaOnFrame = LuaEnv::NO_REF;
  LuaEnv::Ref luaOnRemoved = LuaEnv::NO_REF;
  LuaEnv::Ref luaOnActivated = LuaEnv::NO_REF;
  LuaEnv::Ref luaOnDeactivated = LuaEnv::NO_REF;
};

}  // namespace qemo

namespace qemo::engine {

template <>
struct JsonConvert<Injection> {
  static Injection From(const JsonValue& value);
  static JsonValue To(const Injection& injection);
};

}  // namespace qemo::engine
