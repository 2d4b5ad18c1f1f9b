// The patch loader: the Lua patch files, the patch assemblies and the bundles a new
// content version needs, with the patch version code and the publisher's signature.
// Its data is the JSON text of the asset "HotfixLoader" in the bundle "hotfix/hotfixloader":
//   {
//     "versionCode": 10800,                       // the patch version code
//     "luaFiles": ["hotfix.install(...)", ...],   // Lua patch files, run in order
//     "dlls": ["PatchHotfix.PatchUtil = ...", ...],  // patch assemblies (Lua modules)
//     "pdbs": ["PatchAssembly.lua", ...],         // symbol files, the i-th for the i-th assembly
//     "predownloadAssetBundles": ["scene/lobby", ...],
//     "sceneScripts": ["<64 hex digits>", ...],   // SHA-256 of the scene scripts that may run
//                                                 // from bundles (optional: signs form v2)
//     "signature": "<128 hex digits>"             // Ed25519, see patch_signature.h
//   }
// Missing lists are empty. Nothing runs, downloads or is stored unless the signature
// verifies with PatchSignature::PUBLIC_KEY.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/file_util.h"
#include "core/json.h"
#include "core/operation.h"
#include "engine/resources/asset.h"
#include "engine/runtime/routine.h"
#include "patch/lua_env.h"
#include "patch/patch_domain.h"
#include "patch/patch_signature.h"

namespace qemo {

class HotfixLoader {
 public:
  // Null, with an error line, when the data is not a loader's.
  static std::shared_ptr<HotfixLoader> FromJson(const JsonObjectPtr& data);
  static std::shared_ptr<HotfixLoader> FromAsset(const engine::AssetPtr& asset);

  // Makes the loader from its template's data and steps its Init to the end, keeping it
  // alive meanwhile. Unusable data is logged and nothing runs.
  static engine::Routine Instantiate(engine::AssetPtr loaderTemplate, bool doesPredownload, OperationPtr operation);

  // Stepped to its end by the caller, which keeps the loader alive meanwhile. Leaves
  // `operation` (may be null) untouched on success; a refused update sets it Canceled, a
  // failed download or a failed patch assembly Errored.
  engine::Routine Init(bool doesPredownload, OperationPtr operation);
  // A failing Lua file is logged and the next one runs; a failing assembly raises.
  void LoadLuaAndDll();
  void InitFromPatchDomain();
  bool VerifySignature() const;
  PatchContents Contents() const;
  engine::Routine PredownloadAssetBundles(OperationPtr operation);
  engine::Routine PromptPredownloadInfo(OperationPtr operation);
  engine::Routine PromptRestart();

  int32_t _versionCode = 0;
  std::vector<std::string> Dlls;
  std::vector<std::string> Pdbs;
  std::vector<std::string> LuaFiles;
  std::vector<std::string> _predownloadAssetBundles;
  std::optional<std::vector<std::string>> _sceneScripts;
  Bytes _signature;
  std::shared_ptr<LuaEnv> m_luaenv;
  std::shared_ptr<PatchAppDomain> appdomain;
};

}  // namespace qemo
