// Asset bundles from arbitrary bytes: loading either fails with a reason or gives a
// bundle whose every asset reads (or fails) without crashing; the manifest asset parses
// the same way.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/resources/asset_bundle.h"
#include "engine/resources/manifest.h"
#include "engine/runtime/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qemo::engine::Log::SetEchoToStderr(false);
  std::string error;
  auto bundle = qemo::engine::AssetBundle::LoadFromBytes(qemo::Bytes(data, data + size), &error);
  if (!bundle) {
    if (error.empty()) __builtin_trap();  // a failure always has a reason
    return 0;
  }
  for (const std::string& name : bundle->AllAssetNames()) {
    auto bytes = bundle->ReadAsset(name, &error);
    if (bytes && bytes->size() > qemo::engine::AssetBundle::kMaxEntrySize) __builtin_trap();
  }
  if (bundle->Contains(qemo::engine::Manifest::kAssetName)) qemo::engine::Manifest::FromBundle(*bundle, &error);
  bundle->Unload();
  return 0;
}
