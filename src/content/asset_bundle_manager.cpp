/*
 * Fetches asset bundles, keeps them loaded by reference count and loads assets and scene names
 * from them. A request runs from GetAsset or GetScene through GetBundle to GetBundleRoutine, which
 * answers from memory or waits for the single download slot and calls GetBundleFromWww.
 * InitManifest must have succeeded before any bundle but the manifest's own can be downloaded. A
 * callback is called repeatedly with progress and then with the outcome, so it must check the
 * state before it reads Result. Each successful GetBundle that is not download-only takes a hold,
 * which UnloadBundle gives back.
 */
#include "content/asset_bundle_manager.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "content/asset_bundle_util.h"
#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/resources/bundle_request.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine_patch.h"
#include "engine/runtime/runtime.h"
#include "services/cache.h"
#include "store/loom.h"

#define PATCH_CLASS AssetBundleManager

namespace qemo {

namespace {

using engine::AssetBundle;
using BundlePtr = std::shared_ptr<AssetBundle>;

// The record is the live object that carries "referenceCount" and "directReferenceCount"; what
// goes to the cache infos is a copy taken before the counts are set.
struct LoadedBundle {
  JsonObjectPtr record;  // persisted fields plus the two counts
  BundlePtr bundle;
};

struct State {
  std::optional<std::string> host;
  std::optional<engine::Manifest> manifest;
  std::map<std::string, LoadedBundle, std::less<>> bundles;
  // Block key to bundle names, with one entry for each hold taken under that key, so a name may
  // occur more than once.
  std::map<std::string, std::vector<std::string>, std::less<>> blocks;
  bool bundleLoading = false;
};

// True while a shutdown handler is registered. Kept outside State, because that handler replaces
// the whole State and still needs the flag afterwards.
bool& ResetPending() {
  static bool pending = false;
  return pending;
}

// Everything goes when the runtime ends, so each run (and each test) starts clean.
State& TheState() {
  static State state;
  if (!ResetPending()) {
    ResetPending() = true;
    engine::Runtime::OnShutdown([] {
      TheState() = State();
      AssetBundleManager::LocalAssetBundleServerRunning = false;
      AssetBundleManager::LocalAssetBundleServerHost.reset();
      // Cleared last: were it false earlier, the TheState() call in this handler would register a
      // further handler during the shutdown.
      ResetPending() = false;
    });
  }
  return state;
}

double Now() {
  engine::Runtime* runtime = engine::Runtime::Current();
  // Unscaled, so slowing or pausing game time does not stretch the transfer timeouts. Without a
  // runtime the time stands at 0.
  return runtime ? runtime->UnscaledTime() : 0.0;
}

int32_t Count(const JsonObjectPtr& record, std::string_view key) { return JsonUtil::Get<int32_t>(record, key); }

void AddCount(const JsonObjectPtr& record, const std::string& key, int32_t delta) {
  record->Set(key, JsonValue(Count(record, key) + delta));
}

std::vector<std::string> Names(const JsonArrayPtr& array) {
  std::vector<std::string> names;
  if (!array) return names;
  for (const JsonValue& value : *array) {
    // Entries that are not strings are skipped.
    if (const std::string* name = value.String()) names.push_back(*name);
  }
  return names;
}

// A failing callback must not end the routine that holds the download slot.
void Report(const OperationCallback& callback, const OperationPtr& operation) {
  if (callback) engine::Log::Guarded("asset bundle callback", [&] { callback(operation); });
}

void Fail(const OperationPtr& operation, std::string text) {
  // On failure Result holds a text, while a successful bundle operation holds a BundlePtr in the
  // same place. It is set before the state, so whoever sees Errored finds the reason there.
  operation->Result = std::move(text);
  operation->SetState(OperationState::Errored);
}

// Releases the download slot when the routine that took it ends, also by destruction.
struct SlotHold {
  // Takes the slot without looking whether it is free: the caller must have seen bundleLoading
  // false with no co_await in between.
  SlotHold() { TheState().bundleLoading = true; }
  ~SlotHold() { TheState().bundleLoading = false; }
  // A copy's destructor would free the slot while the first holder is still downloading.
  SlotHold(const SlotHold&) = delete;
  SlotHold& operator=(const SlotHold&) = delete;
};

}  // namespace

// While this is true, GetBundleUrl takes the local host instead of Host().
bool AssetBundleManager::LocalAssetBundleServerRunning = false;
std::optional<std::string> AssetBundleManager::LocalAssetBundleServerHost;

std::optional<std::string> AssetBundleManager::Host() {
  PATCHABLE_STATIC(Host);
  return TheState().host;
}

void AssetBundleManager::SetHost(std::optional<std::string> host) {
  PATCHABLE_STATIC_VOID(SetHost, host);
  TheState().host = std::move(host);
}

std::string AssetBundleManager::CachedManifestBundleName() {
  PATCHABLE_STATIC(CachedManifestBundleName);
  return Cache::GetString(CACHED_MANIFEST_BUNDLE_NAME_KEY, "");
}

void AssetBundleManager::SetCachedManifestBundleName(const std::string& name) {
  PATCHABLE_STATIC_VOID(SetCachedManifestBundleName, name);
  Cache::SetString(CACHED_MANIFEST_BUNDLE_NAME_KEY, name);
}

uint32_t AssetBundleManager::CachedManifestBundleVersion() {
  PATCHABLE_STATIC(CachedManifestBundleVersion);
  return Cache::GetUint(CACHED_MANIFEST_BUNDLE_VERSION_KEY, 0);
}

void AssetBundleManager::SetCachedManifestBundleVersion(uint32_t version) {
  PATCHABLE_STATIC_VOID(SetCachedManifestBundleVersion, version);
  Cache::SetUint(CACHED_MANIFEST_BUNDLE_VERSION_KEY, version);
}

JsonObjectPtr AssetBundleManager::CacheInfos() {
  PATCHABLE_STATIC(CacheInfos);
  JsonObjectPtr infos = Cache::GetJsonObject(CACHE_INFOS_KEY, nullptr);
  // With nothing stored the caller gets an empty object, so it can set entries at once and hand
  // the result to SetCacheInfos.
  return infos ? infos : MakeObject();
}

void AssetBundleManager::SetCacheInfos(const JsonObjectPtr& infos) {
  PATCHABLE_STATIC_VOID(SetCacheInfos, infos);
  Cache::SetJsonObject(CACHE_INFOS_KEY, infos ? infos : MakeObject());
}

const engine::Manifest* AssetBundleManager::Manifest() {
  PATCHABLE_STATIC(Manifest);
  const State& state = TheState();
  // Points into the shared state: InitManifest and the runtime's shutdown end its life, so it must
  // not be kept across frames. Null until a manifest has loaded.
  return state.manifest ? &*state.manifest : nullptr;
}

void AssetBundleManager::InitManifestFromCache(OperationCallback callback) {
  PATCHABLE_STATIC_VOID(InitManifestFromCache, callback);
  const std::string name = CachedManifestBundleName();
  // Nothing was ever loaded successfully, so there is no name to ask for. The callback gets its
  // error before this method returns.
  if (name.empty()) {
    auto operation = std::make_shared<Operation>();
    Fail(operation, "No asset bundle manifest is cached.");
    Report(callback, operation);
    return;
  }
  InitManifest(CachedManifestBundleVersion(), std::move(callback), name);
}

void AssetBundleManager::InitManifest(uint32_t bundleVersion, OperationCallback callback,
                                      const std::string& bundleName) {
  PATCHABLE_STATIC_VOID(InitManifest, bundleVersion, callback, bundleName);
  // Gives back the hold the former InitManifest took. If it stayed, GetBundleFromMemory could
  // answer with the old manifest bundle whatever bundleVersion asks for. From here until the new
  // manifest is parsed, downloads of ordinary bundles fail for want of one.
  if (TheState().manifest) {
    TheState().manifest.reset();
    UnloadBundle(CachedManifestBundleName());
  }
  // By default the manifest bundle carries the platform's name.
  const std::string name = bundleName.empty() ? AssetBundleUtil::CurrentPlatformName().value_or("") : bundleName;
  GetAsset(name, MANIFEST_NAME, true, bundleVersion,
           [callback = std::move(callback), name, bundleVersion](const OperationPtr& operation) {
             // This callback also gets the progress reports; those and failures pass straight on
             // to the caller, and only a success is parsed.
             if (operation->State() == OperationState::Successful) {
               const auto* asset = std::any_cast<engine::AssetPtr>(&operation->Result);
               std::string error = "no manifest asset";
               std::optional<engine::Manifest> manifest;
               if (asset && *asset) {
                 manifest = engine::Manifest::Parse(
                     std::string_view(reinterpret_cast<const char*>((*asset)->bytes.data()), (*asset)->bytes.size()),
                     &error);
               }
               if (!manifest) {
                 // The bundle loaded but holds no usable manifest: nothing is kept of it.
                 engine::Log::Error("Asset bundle manifest '" + name + "' does not load: " + error);
                 // The same operation is turned from success to error before the caller sees it.
                 operation->Result = std::string("Asset bundle manifest is invalid: ") + error;
                 operation->SetState(OperationState::Errored);
                 UnloadBundle(name);
               } else {
                 const std::string cachedName = CachedManifestBundleName();
                 // A manifest bundle under another name replaces the former one, whose record is
                 // then dropped from the cache infos.
                 if (cachedName != name) {
                   JsonObjectPtr infos = CacheInfos();
                   infos->Remove(cachedName);
                   SetCacheInfos(infos);
                 }
                 TheState().manifest = std::move(manifest);
                 // Name and version are stored only after the parse has worked, so a failed
                 // attempt leaves the last good pair for InitManifestFromCache.
                 SetCachedManifestBundleName(name);
                 SetCachedManifestBundleVersion(bundleVersion);
               }
             }
             Report(callback, operation);
           });
}

void AssetBundleManager::GetAsset(const std::string& bundleName, const std::string& assetName,
                                  OperationCallback callback, const std::string& blockKey) {
  PATCHABLE_STATIC_VOID(GetAsset, bundleName, assetName, callback, blockKey);
  GetAsset(bundleName, assetName, false, 0, std::move(callback), blockKey);
}

void AssetBundleManager::GetAsset(const std::string& bundleName, const std::string& assetName, bool isManifest,
                                  uint32_t manifestVersion, OperationCallback callback, const std::string& blockKey) {
  PATCHABLE_STATIC_VOID(GetAsset/6, bundleName, assetName, isManifest, manifestVersion, callback, blockKey);
  Loom::Instance()->StartRoutine(
      GetAssetRoutine(bundleName, assetName, isManifest, manifestVersion, std::move(callback), blockKey));
}

// The parameters are values because the routine outlives the call that started it; references
// would dangle after the first co_await. The bundle is step 0 of 2 in the progress and the asset
// step 1, both told on one operation, so the caller follows a single object from start to end.
engine::Routine AssetBundleManager::GetAssetRoutine(std::string bundleName, std::string assetName, bool isManifest,
                                                    uint32_t manifestVersion, OperationCallback callback,
                                                    std::string blockKey) {
  PATCHABLE_STATIC_ROUTINE(GetAssetRoutine, bundleName, assetName, isManifest, manifestVersion, callback, blockKey);
  auto operation = std::make_shared<Operation>();
  operation->SetState(OperationState::Processing);
  // A box shared with the callback below: it stays null until the bundle request is done, and the
  // loop polls it once a frame. As the callback owns it too, a late report still has a place to
  // write to if this routine is gone.
  auto bundleOperation = std::make_shared<OperationPtr>();
  GetBundle(
      bundleName, isManifest, manifestVersion,
      [operation, callback, bundleOperation](const OperationPtr& report) {
        CallbackShowProgress(callback, operation, 2, 0, report->Progress);
        if (report->Done()) *bundleOperation = report;
      },
      false, blockKey);
  while (!*bundleOperation) co_await engine::NextFrame{};
  const OperationPtr& bundleDone = *bundleOperation;
  // No hold was taken in this case, so nothing is unloaded; the reason and the state pass on
  // unchanged.
  if (bundleDone->State() != OperationState::Successful) {
    operation->Result = bundleDone->Result;
    operation->SetState(bundleDone->State());
    Report(callback, operation);
    co_return;
  }

  std::string failure;
  // The pointer form of any_cast gives null for another type instead of throwing, and that ends as
  // the "No asset" failure.
  const auto* bundle = std::any_cast<BundlePtr>(&bundleDone->Result);
  const engine::AssetInfo* info = bundle && *bundle ? (*bundle)->Find(assetName) : nullptr;
  if (!info) {
    failure = "No asset '" + assetName + "' in bundle '" + bundleName + "'";
  } else {
    const engine::AssetKind kind = info->kind;
    auto load = (*bundle)->LoadAssetAsync(assetName, kind);
    float previousProgress = 0;
    double previousDate = Now();
    while (!load->Done()) {
      const auto progress = static_cast<float>(load->Progress());
      // Leaves the loop with the load unfinished, which the check after the loop tells apart from
      // a load that ended in an error.
      if (IsTimeout(progress, previousProgress, previousDate)) break;
      CallbackShowProgress(callback, operation, 2, 1, progress);
      co_await engine::NextFrame{};
    }
    if (!load->Done()) {
      failure = "Asset load timeout";
    } else if (!load->Result()) {
      engine::Log::Warning("Asset '" + assetName + "' of bundle '" + bundleName + "': " + load->Error());
      failure = "Asset load errored";
    } else {
      operation->Result =
          engine::AssetPtr(std::make_shared<const engine::Asset>(engine::Asset{assetName, kind, *load->Result()}));
      operation->SetState(OperationState::Successful);
    }
  }
  if (!failure.empty()) {
    // The bundle itself did load and GetBundle took a hold under this blockKey, so a failed asset
    // must give it back. After a success the hold stays until the caller unloads the bundle or its
    // block.
    UnloadBundle(bundleName, blockKey);
    Fail(operation, failure);
  }
  Report(callback, operation);
}

void AssetBundleManager::GetBundle(const std::string& bundleName, OperationCallback callback, bool onlyDownload,
                                   const std::string& blockKey) {
  PATCHABLE_STATIC_VOID(GetBundle, bundleName, callback, onlyDownload, blockKey);
  GetBundle(bundleName, false, 0, std::move(callback), onlyDownload, blockKey);
}

void AssetBundleManager::GetBundle(const std::string& bundleName, bool isManifestBundle, uint32_t manifestBundleVersion,
                                   OperationCallback callback, bool onlyDownload, const std::string& blockKey) {
  PATCHABLE_STATIC_VOID(GetBundle/6, bundleName, isManifestBundle, manifestBundleVersion, callback, onlyDownload, blockKey);
  // Wraps the caller's callback, so the routine can call it without a null check and a throwing
  // callback cannot stop it. The block entry is made before the caller hears of the success, so a
  // callback that unloads the bundle at once finds it. A download-only request takes no hold and
  // so gets no entry.
  OperationCallback reports = [callback = std::move(callback), bundleName, onlyDownload,
                               blockKey](const OperationPtr& operation) {
    if (operation->State() == OperationState::Successful && !onlyDownload) BlockAdd(blockKey, bundleName);
    Report(callback, operation);
  };
  Loom::Instance()->StartRoutine(
      GetBundleRoutine(bundleName, isManifestBundle, manifestBundleVersion, std::move(reports), onlyDownload));
}

engine::Routine AssetBundleManager::GetBundleRoutine(std::string bundleName, bool isManifestBundle,
                                                     uint32_t manifestBundleVersion, OperationCallback callback,
                                                     bool onlyDownload) {
  PATCHABLE_STATIC_ROUTINE(GetBundleRoutine, bundleName, isManifestBundle, manifestBundleVersion, callback, onlyDownload);
  auto operation = std::make_shared<Operation>();
  // A loaded bundle is answered without waiting for the slot, even while another download runs.
  if (!onlyDownload && GetBundleFromMemory(bundleName, operation)) {
    callback(operation);
    co_return;
  }
  while (TheState().bundleLoading) {
    // Pending is told at most once, not on each frame of the wait.
    if (operation->State() != OperationState::Pending) {
      operation->SetState(OperationState::Pending);
      callback(operation);
    }
    co_await engine::NextFrame{};
  }
  // Nothing is awaited between the end of the loop and this line, so no other routine can take the
  // slot first. The optional lets it be freed before the last callback; if the routine is
  // destroyed, its destructor frees it.
  std::optional<SlotHold> slot(std::in_place);
  if (operation->State() == OperationState::Canceled) {
    slot.reset();
    callback(operation);
    co_return;
  }
  // Looked up again because the routine that held the slot may have loaded this very bundle. With
  // two requests for one bundle, the first downloads it and the second finds it here and raises
  // its count from 1 to 2.
  if (!onlyDownload && GetBundleFromMemory(bundleName, operation)) {
    slot.reset();
    callback(operation);
    co_return;
  }
  co_await GetBundleFromWww(bundleName, isManifestBundle, manifestBundleVersion, onlyDownload, operation, callback);
  // GetBundleFromWww sets the state itself only on failure; a success comes back still Processing
  // and is closed here.
  if (!operation->Done()) operation->SetState(OperationState::Successful);
  // Freed first, so that a callback asking for the next bundle finds the slot open.
  slot.reset();
  callback(operation);
}

// Takes the same counts that UnloadBundle gives back. Say A needs B: after the first load A has 1
// reference, 1 of them direct, and B has 1, none direct. A second request makes that 2 and 2 for A
// and 2 and 0 for B, so only the second UnloadBundle of A brings both to zero and unloads them.
bool AssetBundleManager::GetBundleFromMemory(const std::string& bundleName, const OperationPtr& operation) {
  PATCHABLE_STATIC(GetBundleFromMemory, bundleName, operation);
  State& state = TheState();
  auto it = state.bundles.find(bundleName);
  if (it == state.bundles.end()) return false;
  const JsonObjectPtr& record = it->second.record;
  AddCount(record, "referenceCount", 1);
  AddCount(record, "directReferenceCount", 1);
  for (const std::string& dependency : Names(record->Get("dependencies").Array())) {
    auto dep = state.bundles.find(dependency);
    if (dep != state.bundles.end()) AddCount(dep->second.record, "referenceCount", 1);
  }
  operation->Result = it->second.bundle;
  operation->SetState(OperationState::Successful);
  return true;
}

namespace {

// The bundle and its dependencies in the manifest's order, each once (a manifest that
// repeats a name would otherwise fetch and count it twice). No manifest: the manifest
// bundle itself.
std::vector<std::string> BundlesToFetch(const std::string& bundleName, const engine::Manifest* manifest) {
  // The asked bundle comes first. For "ui" with the dependencies a, b, a the result is ui, a, b.
  std::vector<std::string> names{bundleName};
  if (!manifest) return names;
  for (const std::string& dependency : manifest->Dependencies(bundleName)) {
    if (std::find(names.begin(), names.end(), dependency) == names.end()) names.push_back(dependency);
  }
  return names;
}

// What the cache infos keep of a bundle: name, dependencies, url and its hash (or, for the
// manifest bundle, its version).
JsonObjectPtr BundleRecord(const std::string& name, const std::string& url, const engine::Manifest* manifest,
                           const std::optional<std::string>& hash, uint32_t manifestBundleVersion) {
  JsonObjectPtr record = MakeObject();
  record->Add("name", name);
  auto dependencies = MakeArray();
  if (manifest) {
    for (const std::string& dependency : manifest->Dependencies(name)) dependencies->emplace_back(dependency);
  }
  record->Add("dependencies", dependencies);
  record->Add("url", url);
  if (manifest) {
    // With a manifest the hash must have a value; GetBundleFromWww refuses a bundle without one
    // before it gets here.
    record->Add("hash", *hash);
  } else {
    record->Add("version", manifestBundleVersion);
  }
  return record;
}

// A bundle served from the version cache usually brings its record unchanged; the file is
// written only when a record is new or differs.
void RecordFetched(const std::vector<JsonObjectPtr>& fetched) {
  if (fetched.empty()) return;
  JsonObjectPtr infos = AssetBundleManager::CacheInfos();
  bool changed = false;
  for (const JsonObjectPtr& record : fetched) {
    // The record goes on to live in memory and gain counts, so the cache infos get a copy of their
    // own, which is also what the stored entry is compared with.
    JsonValue copy(JsonUtil::Copy(record));
    const std::string name = *record->Get("name").String();
    const JsonValue* stored = infos->Find(name);
    if (stored && *stored == copy) continue;
    infos->Set(name, std::move(copy));
    changed = true;
  }
  if (changed) AssetBundleManager::SetCacheInfos(infos);
}

// Every bundle of the call is loaded: they join the loaded ones, the asked one held once
// directly, its dependencies through it.
void CommitLoaded(std::vector<LoadedBundle>& loaded, const std::string& bundleName) {
  State& state = TheState();
  for (LoadedBundle& entry : loaded) {
    const std::string name = *entry.record->Get("name").String();
    entry.record->Set("referenceCount", JsonValue(int32_t{1}));
    entry.record->Set("directReferenceCount", JsonValue(int32_t{name == bundleName ? 1 : 0}));
    // Replaces nothing: a name gets into the list only if it was not loaded, and the slot keeps
    // other routines from adding it meanwhile. The entries are moved from, so undo must not run
    // after this.
    state.bundles[name] = std::move(entry);
  }
}

// Why a bundle is not fetched at all: a name that could leave the cache folder, or one the
// manifest has no hash for. None when it may be fetched.
std::optional<std::string> Refused(const std::string& name, const std::string& url, bool unlisted) {
  // Checked before the hash and also for the manifest bundle, which has no hash and is passed in
  // as not unlisted.
  if (!engine::IsSafeBundlePath(name)) {
    engine::Log::Error("Asset bundle name refused, it could leave the cache folder: '" + name + "'");
    return "Asset bundle download error: unsafe bundle name.   name: " + name + "   url: " + url;
  }
  if (unlisted) return "No asset bundle '" + name + "'.";
  return std::nullopt;
}

}  // namespace

engine::Routine AssetBundleManager::AwaitTransfer(std::shared_ptr<engine::BundleRequest> request,
                                                  OperationCallback callback, OperationPtr operation,
                                                  int32_t processCount, int32_t processIndex,
                                                  std::shared_ptr<bool> timedOut) {
  PATCHABLE_STATIC_ROUTINE(AwaitTransfer, request, callback, operation, processCount, processIndex, timedOut);
  // The clock starts with the call. A transfer that stays at 0 equals this start value, so it
  // times out TIMEOUT after the start and not after its first byte.
  float previousProgress = 0;
  double previousDate = Now();
  while (!request->Done()) {
    const auto progress = static_cast<float>(request->Progress());
    if (IsTimeout(progress, previousProgress, previousDate)) {
      // Without the abort the transfer would go on after the slot has been given to the next
      // request. The flag is the routine's only answer; a request's own error stays in the request
      // for the caller to read.
      request->Abort();
      *timedOut = true;
      co_return;
    }
    CallbackShowProgress(callback, operation, processCount, processIndex, progress);
    co_await engine::NextFrame{};
  }
}

engine::Routine AssetBundleManager::GetBundleFromWww(std::string bundleName, bool isManifestBundle,
                                                     uint32_t manifestBundleVersion, bool onlyDownload,
                                                     OperationPtr operation, OperationCallback callback) {
  PATCHABLE_STATIC_ROUTINE(GetBundleFromWww, bundleName, isManifestBundle, manifestBundleVersion, onlyDownload, operation, callback);
  // A copy: the manifest may be replaced while this call waits for transfers.
  const std::optional<engine::Manifest> manifest = TheState().manifest;
  // The manifest bundle skips this check, since it is fetched while there is no manifest yet. For
  // any other bundle the check also makes the dereferences of manifest below valid.
  if (!isManifestBundle && (!manifest || !manifest->Contains(bundleName))) {
    Fail(operation, manifest ? "No asset bundle '" + bundleName + "'." : "Asset bundle manifest is null.");
    co_return;
  }
  operation->SetState(OperationState::Processing);
  callback(operation);

  const std::vector<std::string> names = BundlesToFetch(bundleName, isManifestBundle ? nullptr : &*manifest);
  const auto count = static_cast<int32_t>(names.size());

  std::vector<JsonObjectPtr> fetched;
  // The bundles this call loaded, with their records; kept only once all have loaded.
  std::vector<LoadedBundle> loaded;
  // Loaded bundles this call counts on; their hold is taken at once, so that no other
  // request can unload one while this call is still fetching.
  std::vector<std::string> held;
  // Must run before each failing exit of the loop. The loaded bundles never joined the shared
  // state and are unloaded directly; the held ones have only a plain reference from this call, so
  // ReleaseReference is used and not UnloadBundle, which would also take a direct one.
  auto undo = [&] {
    for (const LoadedBundle& entry : loaded) entry.bundle->Unload();
    for (const std::string& name : held) ReleaseReference(name);
  };

  for (int32_t i = 0; i < count; ++i) {
    const std::string& name = names[static_cast<size_t>(i)];
    // Already loaded, usually as a dependency of another bundle: nothing is fetched, only a
    // reference is added. A download-only call takes none, since it keeps nothing in memory.
    if (TheState().bundles.contains(name)) {
      if (!onlyDownload) {
        AddCount(TheState().bundles.at(name).record, "referenceCount", 1);
        held.push_back(name);
      }
      continue;
    }
    const std::string url = GetBundleUrl(name);
    // The manifest bundle is told apart by its version instead of a hash: version 7 is sent as
    // "7".
    const std::optional<std::string> hash = isManifestBundle ? std::nullopt : manifest->Hash(name);
    if (std::optional<std::string> refused = Refused(name, url, !isManifestBundle && !hash)) {
      undo();
      Fail(operation, *refused);
      co_return;
    }
    JsonObjectPtr record = BundleRecord(name, url, isManifestBundle ? nullptr : &*manifest, hash, manifestBundleVersion);

    // The hash is checked after every transfer: a damaged or substituted bundle is never
    // stored or loaded.
    auto request = engine::BundleRequest::Send({.url = url,
                                                .bundleName = name,
                                                .versionOrHash = hash ? *hash : std::to_string(manifestBundleVersion),
                                                .expectedHash = hash.value_or(""),
                                                .onlyDownload = onlyDownload});
    auto timedOut = std::make_shared<bool>(false);
    co_await AwaitTransfer(request, callback, operation, count, i, timedOut);
    // A timeout is named as such, whatever error the aborted request holds.
    if (*timedOut || !request->Error().empty()) {
      undo();
      Fail(operation,
           *timedOut ? "Asset bundle download timeout.   name: " + name + "   url: " + url
                    : "Asset bundle download error: " + request->Error() + ".   name: " + name + "   url: " + url);
      co_return;
    }
    fetched.push_back(record);
    // A download-only call needs just the record; the bundle is neither checked for nor kept.
    if (onlyDownload) continue;
    if (!request->Bundle()) {
      undo();
      Fail(operation, "Asset bundle load error:   name: " + name + "   url: " + url);
      co_return;
    }
    loaded.push_back(LoadedBundle{record, request->Bundle()});
  }

  // Reached only when all bundles of the call came through: if the third of three fails, no record
  // of the first two is written. It must run before CommitLoaded, which puts the counts into these
  // same records.
  RecordFetched(fetched);
  if (onlyDownload) co_return;
  CommitLoaded(loaded, bundleName);
  // The asked bundle is sure to be found: it was not in memory when the slot was taken, so this
  // call has loaded and just committed it.
  operation->Result = TheState().bundles.at(bundleName).bundle;
}

bool AssetBundleManager::IsTimeout(float currentProgress, float& previousProgress, double& previousProgressDate) {
  PATCHABLE_STATIC(IsTimeout, currentProgress, previousProgress, previousProgressDate);
  // Measures standstill, not total time: any change restarts the clock, so a slow transfer that
  // creeps from 0.30 to 0.31 is let run. Both references belong to the caller and must live across
  // its polls.
  if (currentProgress != previousProgress) {
    previousProgress = currentProgress;
    previousProgressDate = Now();
    return false;
  }
  return Now() - previousProgressDate >= TIMEOUT;
}

void AssetBundleManager::CallbackShowProgress(const OperationCallback& callback, const OperationPtr& operation,
                                              int32_t processCount, int32_t processIndex, float processProgress) {
  PATCHABLE_STATIC_VOID(CallbackShowProgress, callback, operation, processCount, processIndex, processProgress);
  if (!callback) return;
  // Written before the call, as the callback reads the progress from the operation.
  operation->Progress = DataUtil::CalculateProgress(processCount, processIndex, processProgress);
  Report(callback, operation);
}

void AssetBundleManager::GetScene(const std::string& sceneName, OperationCallback callback) {
  PATCHABLE_STATIC_VOID(GetScene, sceneName, callback);
  // The caller gets an operation of its own, because the bundle's Result is a BundlePtr while a
  // scene request answers with the scene's name.
  auto operation = std::make_shared<Operation>();
  const std::string bundleName = GetSceneBundleName(sceneName);
  GetBundle(
      bundleName,
      [operation, callback = std::move(callback), bundleName, sceneName](const OperationPtr& report) {
        if (report->State() != OperationState::Successful) {
          // Progress, cancellation and failure are copied over as they come, so the scene
          // operation follows the bundle's.
          operation->SetState(report->State());
          operation->Progress = report->Progress;
          operation->Result = report->Result;
        } else {
          const auto* bundle = std::any_cast<BundlePtr>(&report->Result);
          const std::vector<std::string> scenes =
              bundle && *bundle ? (*bundle)->SceneNames() : std::vector<std::string>{};
          if (scenes.empty()) {
            Fail(operation, "No scene in asset bundle '" + bundleName + "'.");
            // The bundle loaded and is held, so it is given back when it has no scene to offer.
            UnloadScene(sceneName);
          } else {
            // The first scene of the bundle is the answer, whatever sceneName was. The hold stays
            // until UnloadScene.
            operation->Result = scenes.front();
            operation->SetState(OperationState::Successful);
          }
        }
        Report(callback, operation);
      },
      false, "");
}

void AssetBundleManager::UnloadBundle(const std::string& bundleName) {
  PATCHABLE_STATIC_VOID(UnloadBundle, bundleName);
  State& state = TheState();
  auto it = state.bundles.find(bundleName);
  if (bundleName.empty() || it == state.bundles.end()) return;
  // Keeps the record alive: ReleaseReference may erase the entry that it points to, and the
  // dependencies are still read after that.
  const JsonObjectPtr record = it->second.record;
  // A bundle held only as a dependency cannot be unloaded by name, and surplus calls do nothing,
  // so one caller cannot take away the references of others.
  if (Count(record, "directReferenceCount") <= 0) return;
  AddCount(record, "directReferenceCount", -1);
  ReleaseReference(bundleName);
  for (const std::string& dependency : Names(record->Get("dependencies").Array())) ReleaseReference(dependency);
}

void AssetBundleManager::ReleaseReference(const std::string& bundleName) {
  PATCHABLE_STATIC_VOID(ReleaseReference, bundleName);
  State& state = TheState();
  auto it = state.bundles.find(bundleName);
  if (it == state.bundles.end()) return;
  AddCount(it->second.record, "referenceCount", -1);
  if (Count(it->second.record, "referenceCount") > 0) return;
  // Taken out before the erase, which destroys the entry. The bundle thus leaves the map before it
  // is unloaded, and no lookup can return an unloaded one.
  BundlePtr bundle = it->second.bundle;
  state.bundles.erase(it);
  if (bundle) bundle->Unload();
}

void AssetBundleManager::UnloadBundle(const std::string& bundleName, const std::string& blockKey) {
  PATCHABLE_STATIC_VOID(UnloadBundle/2, bundleName, blockKey);
  // Takes the hold out of the block first, or UnloadBlockBundles would later release it a second
  // time.
  BlockRemove(blockKey, bundleName);
  UnloadBundle(bundleName);
}

void AssetBundleManager::UnloadScene(const std::string& sceneName) {
  PATCHABLE_STATIC_VOID(UnloadScene, sceneName);
  UnloadBundle(GetSceneBundleName(sceneName));
}

void AssetBundleManager::UnloadBlockBundles(const std::string& blockKey) {
  PATCHABLE_STATIC_VOID(UnloadBlockBundles, blockKey);
  State& state = TheState();
  auto it = state.blocks.find(blockKey);
  if (blockKey.empty() || it == state.blocks.end()) return;
  // The list is moved out and the block erased before anything is unloaded, so a second call for
  // the same key finds nothing. A bundle fetched twice under the key is listed twice and unloaded
  // twice, which matches its two direct references.
  const std::vector<std::string> names = std::move(it->second);
  state.blocks.erase(it);
  for (const std::string& name : names) UnloadBundle(name);
}

void AssetBundleManager::BlockAdd(const std::string& blockKey, const std::string& bundleName) {
  PATCHABLE_STATIC_VOID(BlockAdd, blockKey, bundleName);
  // Without a block key the hold belongs to no block and must be released by name.
  if (blockKey.empty()) return;
  TheState().blocks[blockKey].push_back(bundleName);
}

void AssetBundleManager::BlockRemove(const std::string& blockKey, const std::string& bundleName) {
  PATCHABLE_STATIC_VOID(BlockRemove, blockKey, bundleName);
  State& state = TheState();
  auto it = state.blocks.find(blockKey);
  if (blockKey.empty() || it == state.blocks.end()) return;
  // Removes one entry only, as one call gives back one hold; further entries of the same name stay
  // for their own holds.
  auto entry = std::find(it->second.begin(), it->second.end(), bundleName);
  if (entry != it->second.end()) it->second.erase(entry);
}

bool AssetBundleManager::IsDownloaded(const std::string& bundleName) {
  PATCHABLE_STATIC(IsDownloaded, bundleName);
  const State& state = TheState();
  if (!state.manifest) {
    // A missing manifest is a wrong order of calls and throws, while a bundle that the manifest
    // does not list is simply not downloaded.
    throw std::logic_error(
        "Must invoke AssetBundleManager.InitManifest before invoke AssetBundleManager.IsDownloaded.");
  }
  const std::optional<std::string> hash = state.manifest->Hash(bundleName);
  // Asks for the hash of the current manifest, so a bundle cached under an earlier hash counts as
  // not downloaded.
  return hash && engine::BundleRequest::IsCached(bundleName, *hash);
}

bool AssetBundleManager::ContainsBundle(const std::string& bundleName) {
  PATCHABLE_STATIC(ContainsBundle, bundleName);
  const State& state = TheState();
  // Unlike IsDownloaded, this answers false without a manifest instead of throwing.
  return state.manifest && state.manifest->Contains(bundleName);
}

std::string AssetBundleManager::GetBundleUrl(const std::string& bundleName) {
  PATCHABLE_STATIC(GetBundleUrl, bundleName);
  // While the local server runs, its host is used even when unset; there is no falling back to
  // Host().
  std::string url = (LocalAssetBundleServerRunning ? LocalAssetBundleServerHost : Host()).value_or("");
  for (const std::string& part : {AssetBundleUtil::CurrentPlatformName().value_or(""), bundleName}) {
    if (part.empty()) continue;
    // A slash is added only where one is missing: host "h/res" or "h/res/", platform "P" and
    // bundle "ui/main" both give "h/res/P/ui/main". Empty parts are skipped and leave no double
    // slash.
    if (!url.empty() && url.back() != '/') url += '/';
    url += part;
  }
  return url;
}

std::string AssetBundleManager::GetSceneBundleName(const std::string& scene) {
  PATCHABLE_STATIC(GetSceneBundleName, scene);
  std::string lower = scene;
  // Scene "Lobby" gives "scenes/lobby". The character is taken as unsigned because tolower is
  // undefined for negative values.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return "scenes/" + lower;
}

JsonObjectPtr AssetBundleManager::LoadedRecord(const std::string& bundleName) {
  PATCHABLE_STATIC(LoadedRecord, bundleName);
  const State& state = TheState();
  auto it = state.bundles.find(bundleName);
  // The live record, not a copy: its counts go on changing, and writing to it would upset the
  // reference counting. Null for a bundle that is not loaded.
  return it == state.bundles.end() ? nullptr : it->second.record;
}

}  // namespace qemo
