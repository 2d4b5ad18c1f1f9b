/*
 * Turns the loader asset into a checked HotfixLoader, runs its patches and then fetches the
 * bundles the new version needs. Control runs from Instantiate through FromAsset and FromJson to
 * Init, which verifies the signature before anything is run or downloaded. Failures travel to the
 * caller through the operation's state and result, while download progress goes through a second
 * operation raised on the root store. The content version code is stored only after the wanted
 * bundles are present, so a failed download leaves the stored code as it was.
 */
#include "launch/hotfix_loader.h"

#include <exception>
#include <optional>
#include <string_view>

#include "content/asset_bundle_manager.h"
#include "content/resource_controller.h"
#include "content/resource_keys.h"
#include "core/data_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine_patch.h"
#include "patch/lua_behaviour.h"
#include "services/bridge.h"
#include "services/configuration.h"
#include "services/message_box.h"
#include "services/message_box_controller.h"
#include "store/store.h"

#define PATCH_CLASS HotfixLoader

namespace qemo {

namespace {

// The texts of a list member; false when it is there but not a list of texts.
bool ReadTexts(const JsonObjectPtr& data, std::string_view key, std::vector<std::string>& out) {
  // A missing or null list counts as empty. On a bad item the texts before it stay in out, so the
  // caller has to discard the result, as FromJson does with the whole loader.
  const JsonValue* value = data->Find(key);
  if (!value || value->IsNull()) return true;
  const JsonArray* array = value->ArrayRaw();
  if (!array) return false;
  for (const auto& item : *array) {
    const std::string* text = item.String();
    if (!text) return false;
    out.push_back(*text);
  }
  return true;
}

// Gives a text as it is, nothing for a missing or null member, and the JSON form of other values,
// so a version written as the number 10800 still shows as "10800".
std::string MemberText(const JsonObject& object, std::string_view key) {
  const JsonValue* value = object.Find(key);
  if (!value) return {};
  if (const std::string* text = value->String()) return *text;
  return value->IsNull() ? std::string() : WriteJson(*value);
}

// The Init scene listens for this event and shows the operation's "content" text and progress.
void RaiseIniting(const OperationPtr& download) { Store::Root()->Do(ResourceKeys::INITING, download); }

}  // namespace

std::shared_ptr<HotfixLoader> HotfixLoader::FromJson(const JsonObjectPtr& data) {
  PATCHABLE_STATIC(FromJson, data);
  if (!data) {
    engine::Log::Error("HotfixLoader: the loader data is not a JSON object.");
    return nullptr;
  }
  auto loader = std::make_shared<HotfixLoader>();
  const JsonValue* version = data->Find("versionCode");
  const JsonValue* signature = data->Find("signature");
  std::optional<Bytes> signatureBytes;
  if (signature && signature->String()) signatureBytes = PatchSignature::DecodeHex(*signature->String());
  const bool listsOk = ReadTexts(data, "luaFiles", loader->LuaFiles) && ReadTexts(data, "dlls", loader->Dlls) &&
                       ReadTexts(data, "pdbs", loader->Pdbs) &&
                       ReadTexts(data, "predownloadAssetBundles", loader->_predownloadAssetBundles);
  bool scriptsOk = true;
  // _sceneScripts stays unset when the member is missing or null, but becomes an empty list for
  // []. Contents passes this difference on to the signature check, so the two cases must not be
  // merged.
  if (const JsonValue* scripts = data->Find("sceneScripts"); scripts && !scripts->IsNull()) {
    loader->_sceneScripts.emplace();
    scriptsOk = ReadTexts(data, "sceneScripts", *loader->_sceneScripts);
  }
  // A missing signature passes here and leaves _signature empty for VerifySignature to judge. One
  // that is present but not a text, null included, makes the data malformed.
  if (!version || !version->IsInteger() || !listsOk || !scriptsOk || (signature && !signatureBytes)) {
    engine::Log::Error("HotfixLoader: malformed loader data.");
    return nullptr;
  }
  // An integer in JSON can exceed int32_t: 3000000000 passes IsInteger but is above 2147483647 and
  // is refused here, before the cast. A double holds every int32_t exactly, so the comparison
  // loses nothing.
  const double code = version->NumberAsDouble();
  if (code < INT32_MIN || code > INT32_MAX) {
    engine::Log::Error("HotfixLoader: malformed loader data.");
    return nullptr;
  }
  loader->_versionCode = static_cast<int32_t>(code);
  if (signatureBytes) loader->_signature = std::move(*signatureBytes);
  return loader;
}

std::shared_ptr<HotfixLoader> HotfixLoader::FromAsset(const engine::AssetPtr& asset) {
  PATCHABLE_STATIC(FromAsset, asset);
  if (!asset) {
    engine::Log::Error("HotfixLoader: no loader asset.");
    return nullptr;
  }
  JsonObjectPtr data;
  try {
    data = ParseJsonObject(std::string_view(reinterpret_cast<const char*>(asset->bytes.data()), asset->bytes.size()));
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("HotfixLoader: the loader data is not JSON: ") + e.what());
    return nullptr;
  }
  return FromJson(data);
}

// Everything the signature covers is gathered here. A new loader field that affects what runs or
// is downloaded has to be added here too, or a change to it would go unnoticed by the check.
PatchContents HotfixLoader::Contents() const {
  PATCHABLE(Contents);
  return PatchContents{_versionCode, LuaFiles, Dlls, Pdbs, _predownloadAssetBundles, _sceneScripts};
}

bool HotfixLoader::VerifySignature() const {
  PATCHABLE(VerifySignature);
  return PatchSignature::Verify(Contents(), _signature);
}

engine::Routine HotfixLoader::Instantiate(engine::AssetPtr loaderTemplate, bool doesPredownload,
                                          OperationPtr operation) {
  PATCHABLE_STATIC_ROUTINE(Instantiate, loaderTemplate, doesPredownload, operation);
  // The coroutine frame holds this pointer while Init is suspended; Init goes on using its members
  // after each wait.
  std::shared_ptr<HotfixLoader> loader = FromAsset(loaderTemplate);
  if (loader) co_await loader->Init(doesPredownload, operation);
}

engine::Routine HotfixLoader::Init(bool doesPredownload, OperationPtr operation) {
  PATCHABLE_ROUTINE(Init, doesPredownload, operation);
  // A patch older than the client is skipped without a log line and with operation untouched; one
  // of equal version still runs.
  if (_versionCode < Configuration::VERSION_CODE) co_return;
  if (!VerifySignature()) {
    engine::Log::Error("HotfixLoader: the patch signature does not verify; no patch is run.");
    co_return;
  }
  engine::Log::Info("HotfixLoader: patch version " + std::to_string(_versionCode) + " verified.");
  // Scene scripts come in bundles nothing signs; only those this loader vouches for run.
  LuaBehaviour::TrustScripts(_sceneScripts.value_or(std::vector<std::string>{}));
  bool loaded = true;
  std::string failure;
  try {
    LoadLuaAndDll();
  } catch (const std::exception& e) {
    loaded = false;
    failure = e.what();
  }
  if (!loaded) {
    // Half-loaded patches cannot be trusted; the caller reports the failure.
    engine::Log::Error("HotfixLoader: a patch assembly failed to load: " + failure);
    if (operation) {
      operation->Result = "Patch load error: " + failure;
      operation->SetState(OperationState::Errored);
    }
    co_return;
  }
  if (doesPredownload) co_await PredownloadAssetBundles(operation);
}

// Lua files run first, then the assemblies are loaded into a freshly reset domain, and the patch
// entry point is called last, when all of them are there. An exception from an assembly or from
// the entry point leaves this method and is turned into an Errored operation by Init.
void HotfixLoader::LoadLuaAndDll() {
  PATCHABLE_VOID(LoadLuaAndDll);
  m_luaenv = std::make_shared<LuaEnv>();
  for (const auto& file : LuaFiles) {
    try {
      m_luaenv->DoString(file, "chunk");
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("LuaEnv.DoString: ") + e.what());
    }
  }
  PatchDomain* domain = PatchDomain::Instance();
  domain->ResetDomain();
  // Fetched after the reset, so that the assemblies go into the domain the reset left in place.
  appdomain = domain->Domain();
  for (size_t i = 0; i < Dlls.size(); ++i) {
    // Symbols are matched by index: with three assemblies and one symbol file, the first assembly
    // gets it and the other two load without.
    appdomain->LoadAssembly(Dlls[i], i < Pdbs.size() ? std::optional<std::string>(Pdbs[i]) : std::nullopt);
  }
  InitFromPatchDomain();
}

void HotfixLoader::InitFromPatchDomain() {
  PATCHABLE_VOID(InitFromPatchDomain);
  PatchDomain::Instance()->InvokeMethod("PatchUtil", "InitFromPatch", {}, {});
}

engine::Routine HotfixLoader::PredownloadAssetBundles(OperationPtr operation) {
  PATCHABLE_ROUTINE(PredownloadAssetBundles, operation);
  co_await PromptPredownloadInfo(operation);
  // A refused update has marked the operation Canceled, so nothing is fetched.
  if (operation && operation->Done()) co_return;
  const bool reviewing = Store::Root()->GetBool(ResourceKeys::APP_STORE_REVIEWING_PATH);
  // Separate from the caller's operation, which must stay untouched on success. It remains
  // Processing throughout the loop unless a bundle fails, which is what the Done test after the
  // loop relies on.
  auto download = std::make_shared<Operation>();
  download->SetState(OperationState::Processing);
  download->Args = MakeObject({{"content", reviewing ? "正在加载..." : "正在下载中，请稍候..."}});
  const auto total = static_cast<int32_t>(_predownloadAssetBundles.size());
  // Counts the bundles fetched in this run. Those already present are skipped, though they still
  // count in the total used for the progress.
  int32_t count = 0;
  for (int32_t i = 0; i < total; ++i) {
    const std::string name = _predownloadAssetBundles[static_cast<size_t>(i)];
    if (AssetBundleManager::IsDownloaded(name)) continue;
    // A new holder for each bundle, shared by the callback and the wait. It stays null until the
    // report is done, so it makes no difference whether the callback runs before or after the wait
    // begins.
    auto finalReport = std::make_shared<OperationPtr>();
    AssetBundleManager::GetBundle(
        name,
        [download, finalReport, total, i](const OperationPtr& report) {
          download->Progress = DataUtil::CalculateProgress(total, i, report->Progress);
          RaiseIniting(download);
          if (report->Done()) *finalReport = report;
        },
        true, "");
    // Named before the await: g++ 12 destroys a lambda written inside co_await twice.
    auto reported = [finalReport] { return *finalReport != nullptr; };
    co_await engine::WaitUntil(reported);
    const OperationPtr report = *finalReport;
    if (report->State() != OperationState::Successful) {
      download->Result = report->Result;
      // Takes over the bundle's own end state, so a canceled download is not reported as an error.
      download->SetState(report->State());
      break;
    }
    ++count;
  }
  if (download->Done()) {
    if (operation) {
      operation->Result = "Predownload error: " + download->ResultText();
      operation->SetState(download->State());
    }
    co_return;
  }
  // Nothing had to be fetched, so the code is stored at once, with no finishing text and no
  // restart.
  if (count == 0) {
    ResourceController::Instance()->SetVersionCode(_versionCode);
    co_return;
  }
  download->Args = MakeObject({{"content", reviewing ? "加载完成。" : "下载完成。"}});
  download->SetState(OperationState::Successful);
  RaiseIniting(download);
  co_await PromptRestart();
  // Reached only when no restart is needed, since PromptRestart otherwise does not return. After a
  // restart, the next run finds the bundles downloaded and stores the code through the count == 0
  // branch.
  ResourceController::Instance()->SetVersionCode(_versionCode);
}

engine::Routine HotfixLoader::PromptPredownloadInfo(OperationPtr operation) {
  PATCHABLE_ROUTINE(PromptPredownloadInfo, operation);
  JsonArrayPtr info = Store::Root()->GetArray(ResourceKeys::ASSET_BUNDLE_INFO_PATH);
  if (!info) co_return;
  auto box = std::make_shared<MessageBox>();
  // The wait below ends only when a button sets the choice, so the box must not go away without
  // one.
  box->Cancelable = false;
  box->Type = "update";
  box->Title = "版本更新";
  for (const auto& element : *info) {
    const JsonObject* item = element.ObjectRaw();
    if (!item) {
      engine::Log::Warning("HotfixLoader: an update note is not a JSON object; skipped.");
      continue;
    }
    box->Message = box->Message + MemberText(*item, "ver") + "\r\n" + MemberText(*item, "context") + "\r\n" +
                   MemberText(*item, "createTime") + "\r\n\r\n";
  }
  // 1: accepted, 2: refused.
  auto choice = std::make_shared<int>(0);
  box->Buttons = {ButtonData::Create("更新", [choice] { *choice = 1; }),
                  ButtonData::Create("取消", [choice] { *choice = 2; })};
  MessageBoxController::Instance()->Show(box);
  auto chosen = [choice] { return *choice != 0; };
  co_await engine::WaitUntil(chosen);
  if (*choice == 2) {
    // The routine goes on after this call, so the operation is also marked Canceled to keep the
    // caller from continuing with the download.
    Bridge::Instance()->ForceQuit();
    if (operation) {
      operation->Result = std::string("Predownload is canceled.");
      operation->SetState(OperationState::Canceled);
    }
  }
}

engine::Routine HotfixLoader::PromptRestart() {
  PATCHABLE_ROUTINE(PromptRestart);
  if (!Store::Root()->GetBool(ResourceKeys::ASSET_BUNDLE_NEED_RESTART_PATH)) co_return;
  auto box = MessageBox::Create("更新完成，需重启。", false,
                                {ButtonData::Create("重启", [] { Bridge::Instance()->ForceQuit(); })});
  MessageBoxController::Instance()->Show(box);
  // The button quits the client; until then the launch stays here.
  auto never = [] { return false; };
  co_await engine::WaitUntil(never);
}

}  // namespace qemo
