/*
 * Turns assets fetched from bundles into typed values: JSON templates, textures, atlases, fonts,
 * text or the raw asset. The named loaders work out a bundle name and hand it to LoadAssets, which
 * asks ResourceController for the asset, passes progress on and runs the Convert specialization of
 * the type once the operation is done. Failure reaches the finish callback as an empty optional,
 * so callers test that and not an error code. Windows have a second source: when the bundle yields
 * none, a routine started on Loom loads the built-in one.
 */
#include "content/assets_helper.h"

#include <any>
#include <cctype>
#include <memory>
#include <utility>

#include "content/resource_controller.h"
#include "core/data_util.h"
#include "core/patch_slot.h"
#include "engine/resources/builtin_resources.h"
#include "engine/resources/image_codec.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine.h"
#include "store/loom.h"

#define PATCH_CLASS AssetsHelper

namespace qemo {

namespace {

// The view borrows the asset's bytes and has no terminating zero, so the asset must outlive it and
// readers must go by its size.
std::string_view Text(const engine::Asset& asset) {
  return {reinterpret_cast<const char*>(asset.bytes.data()), asset.bytes.size()};
}

// Whether the asset is of the kind asked for; logs when it is not.
bool IsKind(const engine::AssetPtr& asset, engine::AssetKind kind) {
  // A null asset is refused without a log line; only a real asset of another kind is reported.
  if (!asset) return false;
  if (asset->kind == kind) return true;
  engine::Log::Warning("AssetsHelper: asset \"" + asset->name + "\" is a " + engine::AssetKindName(asset->kind) +
                       ", not a " + engine::AssetKindName(kind));
  return false;
}

void ConversionFailed(const engine::Asset& asset, const std::string& reason) {
  engine::Log::Warning("AssetsHelper: asset \"" + asset.name + "\" does not load: " + reason);
}

// A template is one node: a JSON object.
std::optional<JsonValue> AsTemplate(const std::optional<JsonValue>& tree) {
  // Valid JSON is not enough: a tree such as [1] or "x" parses but comes out as none, like a
  // missing tree.
  if (tree && tree->IsObject()) return tree;
  return std::nullopt;
}

// The built-in window, loaded asynchronously; progress each frame while it runs.
engine::Routine LoadBuiltinWindow(std::string windowName, AssetsHelper::ProcessCallback processCallback,
                                  AssetsHelper::AssetCallback<JsonValue> finishCallback) {
  // The name and callbacks are taken by value because the routine suspends between frames, when
  // references to the caller's variables could already dangle. A request that is done at the first
  // check reports no progress and goes straight to the finish callback.
  std::shared_ptr<engine::ResourceRequest> request =
      engine::BuiltinResources::LoadAsync(engine::ResourceKind::Window, windowName);
  while (!request->Done()) {
    if (processCallback) processCallback(request->Progress());
    co_await engine::NextFrame();
  }
  // A missing or unsuitable tree still ends in a call, with none, so the caller is not left
  // waiting.
  if (finishCallback) finishCallback(AsTemplate(request->Tree()));
}

}  // namespace

// Explicit specializations must be declared before the first use that would instantiate them, so
// keep these ahead of the instantiations further down.
template <>
std::optional<JsonValue> AssetsHelper::Convert<JsonValue>(const engine::AssetPtr& asset) {
  PATCH_TEMPLATE(JsonValue);
  PATCHABLE_STATIC(Convert, asset);
  if (!IsKind(asset, engine::AssetKind::Template)) return std::nullopt;
  try {
    std::optional<JsonValue> tree = AsTemplate(ParseJson(Text(*asset)));
    if (!tree) ConversionFailed(*asset, "not a template node");
    return tree;
  } catch (const JsonParseError& e) {
    // Malformed text is logged and becomes none here; the parse exception does not travel on into
    // the operation's callback.
    ConversionFailed(*asset, e.what());
    return std::nullopt;
  }
}

template <>
std::optional<engine::TexturePtr> AssetsHelper::Convert<engine::TexturePtr>(const engine::AssetPtr& asset) {
  PATCH_TEMPLATE(std::shared_ptr<engine::Texture>);
  PATCHABLE_STATIC(Convert, asset);
  if (!IsKind(asset, engine::AssetKind::Texture)) return std::nullopt;
  engine::DecodedImage image = engine::DecodeImage(asset->bytes);
  // A null texture is the sign of failure; the error text is read only then.
  if (!image.texture) {
    ConversionFailed(*asset, image.error);
    return std::nullopt;
  }
  return image.texture;
}

template <>
std::optional<engine::AtlasPtr> AssetsHelper::Convert<engine::AtlasPtr>(const engine::AssetPtr& asset) {
  PATCH_TEMPLATE(std::shared_ptr<engine::Atlas>);
  PATCHABLE_STATIC(Convert, asset);
  if (!IsKind(asset, engine::AssetKind::Atlas)) return std::nullopt;
  std::string error;
  engine::AtlasPtr atlas = engine::Atlas::Parse(Text(*asset), &error);
  if (!atlas) {
    ConversionFailed(*asset, error);
    return std::nullopt;
  }
  return atlas;
}

template <>
std::optional<engine::FontPtr> AssetsHelper::Convert<engine::FontPtr>(const engine::AssetPtr& asset) {
  PATCH_TEMPLATE(std::shared_ptr<engine::Font>);
  PATCHABLE_STATIC(Convert, asset);
  if (!IsKind(asset, engine::AssetKind::Font)) return std::nullopt;
  std::string error;
  engine::FontPtr font = engine::Font::Parse(Text(*asset), &error);
  if (!font) {
    ConversionFailed(*asset, error);
    return std::nullopt;
  }
  return font;
}

template <>
std::optional<std::string> AssetsHelper::Convert<std::string>(const engine::AssetPtr& asset) {
  PATCH_TEMPLATE(std::string);
  PATCHABLE_STATIC(Convert, asset);
  if (!IsKind(asset, engine::AssetKind::Text)) return std::nullopt;
  // Copies the bytes, so the string stays valid after the asset is released.
  return std::string(Text(*asset));
}

template <>
std::optional<engine::AssetPtr> AssetsHelper::Convert<engine::AssetPtr>(const engine::AssetPtr& asset) {
  PATCH_TEMPLATE(std::shared_ptr<const engine::Asset>);
  PATCHABLE_STATIC(Convert, asset);
  // The raw asset is accepted whatever its kind. Null becomes none, so a filled result never holds
  // a null pointer.
  if (!asset) return std::nullopt;
  return asset;
}

template <class T>
void AssetsHelper::LoadAssets(const std::string& bundleName, const std::string& assetsName,
                              AssetCallback<T> finishCallback) {
  PATCH_TEMPLATE(T);
  PATCHABLE_STATIC_VOID(LoadAssets, bundleName, assetsName, finishCallback);
  // The empty ProcessCallback picks the overload with four parameters, which skips progress
  // reports when it is empty.
  LoadAssets<T>(bundleName, assetsName, ProcessCallback(), std::move(finishCallback));
}

template <class T>
void AssetsHelper::LoadAssets(const std::string& bundleName, const std::string& assetsName,
                              ProcessCallback processCallback, AssetCallback<T> finishCallback) {
  PATCH_TEMPLATE(T);
  PATCHABLE_STATIC_VOID(LoadAssets/4, bundleName, assetsName, processCallback, finishCallback);
  ResourceController::Instance()->GetAsset(
      bundleName, assetsName,
      [processCallback = std::move(processCallback), finishCallback = std::move(finishCallback)](
          const OperationPtr& operation) {
        // Progress is passed on at each call, the last one and a failed one included. While the
        // operation runs, the next line stops there; once it is done, progress comes first and the
        // result second.
        if (processCallback) processCallback(operation->Progress);
        if (!operation->Done() || !finishCallback) return;
        if (operation->State() != OperationState::Successful) return finishCallback(std::nullopt);
        // The pointer form of any_cast gives null when Result is empty or holds another type,
        // where the reference form would throw; that case finishes with none.
        const auto* asset = std::any_cast<engine::AssetPtr>(&operation->Result);
        finishCallback(asset ? Convert<T>(*asset) : std::nullopt);
      });
}

// The bodies of LoadAssets live in this file, so other files can link only against the types
// instantiated here. A new type needs a line below and its own Convert.
#define QEMO_ASSETS_HELPER_KIND(T)                                                                             \
  template void AssetsHelper::LoadAssets<T>(const std::string&, const std::string&, AssetCallback<T>);        \
  template void AssetsHelper::LoadAssets<T>(const std::string&, const std::string&, ProcessCallback,          \
                                            AssetCallback<T>);
QEMO_ASSETS_HELPER_KIND(JsonValue)
QEMO_ASSETS_HELPER_KIND(engine::TexturePtr)
QEMO_ASSETS_HELPER_KIND(engine::AtlasPtr)
QEMO_ASSETS_HELPER_KIND(engine::FontPtr)
QEMO_ASSETS_HELPER_KIND(std::string)
QEMO_ASSETS_HELPER_KIND(engine::AssetPtr)
#undef QEMO_ASSETS_HELPER_KIND

std::string AssetsHelper::BundleName(const std::string& prefix, const std::string& name) {
  PATCHABLE_STATIC(BundleName, prefix, name);
  std::string lower = name;
  // Only the name is lowered, the prefix stays as given: "ui/" with "MainMenu" gives
  // "ui/mainmenu". The cast to unsigned char matters because tolower is undefined for negative
  // values other than EOF.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return prefix + lower;
}

void AssetsHelper::LoadAtlas(const std::string& atlasName, AssetCallback<engine::AtlasPtr> finishCallback) {
  PATCHABLE_STATIC_VOID(LoadAtlas, atlasName, finishCallback);
  // The bundle name is lowered but the asset inside it is asked for with the caller's spelling, so
  // case still counts there. Textures, fonts and windows follow the same rule.
  LoadAssets<engine::AtlasPtr>(BundleName(AtlasBunlePath, atlasName), atlasName, std::move(finishCallback));
}

void AssetsHelper::LoadTexture(const std::string& textureName, AssetCallback<engine::TexturePtr> finishCallback) {
  PATCHABLE_STATIC_VOID(LoadTexture, textureName, finishCallback);
  LoadAssets<engine::TexturePtr>(BundleName(TextureBundlePath, textureName), textureName, std::move(finishCallback));
}

void AssetsHelper::LoadUIFont(const std::string& fontName, AssetCallback<engine::FontPtr> finishCallback) {
  PATCHABLE_STATIC_VOID(LoadUIFont, fontName, finishCallback);
  LoadAssets<engine::FontPtr>(BundleName(FontBundlePath, fontName), fontName, std::move(finishCallback));
}

void AssetsHelper::LoadSceneObject(const std::string& bundleName, const std::string& objectName,
                                   AssetCallback<JsonValue> finishCallback) {
  PATCHABLE_STATIC_VOID(LoadSceneObject, bundleName, objectName, finishCallback);
  LoadAssets<JsonValue>(bundleName, objectName, std::move(finishCallback));
}

std::string AssetsHelper::GetWindowBundleName(const std::string& windowName) {
  PATCHABLE_STATIC(GetWindowBundleName, windowName);
  return BundleName(UIWindowBundlePath, windowName);
}

bool AssetsHelper::IsWindowName(const std::string& windowName) {
  PATCHABLE_STATIC(IsWindowName, windowName);
  // Window names come from server commands and become bundle and resource names.
  const bool plain = DataUtil::IsPlainIdentifier(windowName);
  if (!plain) engine::Log::Warning("AssetsHelper: refused the window \"" + windowName + "\": not a plain identifier");
  return plain;
}

void AssetsHelper::LoadWindow(const std::string& windowName, AssetCallback<JsonValue> finishCallback) {
  PATCHABLE_STATIC_VOID(LoadWindow, windowName, finishCallback);
  LoadWindow(windowName, ProcessCallback(), std::move(finishCallback));
}

void AssetsHelper::LoadWindow(const std::string& windowName, ProcessCallback processCallback,
                              AssetCallback<JsonValue> finishCallback) {
  PATCHABLE_STATIC_VOID(LoadWindow/3, windowName, processCallback, finishCallback);
  if (!IsWindowName(windowName)) {
    // A refused name finishes at once, before this call returns, so callers must be ready for the
    // callback by then.
    if (finishCallback) finishCallback(std::nullopt);
    return;
  }
  // Both callbacks are copied, not moved, because the fallback needs them again after the bundle
  // attempt has used them.
  LoadAssets<JsonValue>(GetWindowBundleName(windowName), windowName, processCallback,
                        [windowName, processCallback, finishCallback](std::optional<JsonValue> window) {
                          if (window) {
                            if (finishCallback) finishCallback(std::move(window));
                            return;
                          }
                          // Any cause of none leads here: a failed operation, a wrong kind or bad
                          // JSON. Progress then starts again for the built-in load, so a progress
                          // display can jump back.
                          Loom::Instance()->StartRoutine(LoadBuiltinWindow(windowName, processCallback, finishCallback));
                        });
}

void AssetsHelper::LoadWindowFromResource(const std::string& windowName, ProcessCallback processCallback,
                                          AssetCallback<JsonValue> finishCallback) {
  PATCHABLE_STATIC_VOID(LoadWindowFromResource, windowName, processCallback, finishCallback);
  if (!IsWindowName(windowName)) {
    if (finishCallback) finishCallback(std::nullopt);
    return;
  }
  // Reverses the order of LoadWindow: the built-in window is looked up first and delivered before
  // this call returns. Without one, LoadWindow tries the bundle and then the asynchronous built-in
  // load.
  if (std::optional<JsonValue> window = AsTemplate(engine::BuiltinResources::FindWindow(windowName))) {
    if (finishCallback) finishCallback(std::move(window));
    return;
  }
  LoadWindow(windowName, std::move(processCallback), std::move(finishCallback));
}

}  // namespace qemo
