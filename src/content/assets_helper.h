// Loading assets by kind and name: the bundle name comes from the kind's prefix and the
// lower-cased name, the asset is loaded under the current scene (so it is released when
// that scene is left) and handed over converted. Window templates fall back to the
// built-in ones. Static; callbacks run on the main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/json.h"
#include "engine/resources/asset.h"
#include "engine/resources/atlas.h"
#include "engine/resources/font.h"
#include "engine/resources/texture.h"

namespace qemo {

class AssetsHelper {
 public:
  // The asset, or none on failure.
  template <class T>
  using AssetCallback = std::function<void(std::optional<T> asset)>;
  // Progress from 0 to 1.
  using ProcessCallback = std::function<void(float progress)>;

  static inline std::string AtlasBunlePath = "atlas/";
  static inline std::string UIWindowBundlePath = "window/";
  static inline std::string TextureBundlePath = "texture/";
  static inline std::string FontBundlePath = "font/";

  // T: JsonValue (a template tree), engine::TexturePtr, engine::AtlasPtr, engine::FontPtr,
  // std::string (text) or engine::AssetPtr (the asset as loaded). An asset of another
  // kind, or one that does not convert, gives none with a log line.
  template <class T>
  static void LoadAssets(const std::string& bundleName, const std::string& assetsName, AssetCallback<T> finishCallback);
  template <class T>
  static void LoadAssets(const std::string& bundleName, const std::string& assetsName, ProcessCallback processCallback,
                         AssetCallback<T> finishCallback);

  static void LoadAtlas(const std::string& atlasName, AssetCallback<engine::AtlasPtr> finishCallback);
  static void LoadTexture(const std::string& textureName, AssetCallback<engine::TexturePtr> finishCallback);
  static void LoadUIFont(const std::string& fontName, AssetCallback<engine::FontPtr> finishCallback);
  static void LoadSceneObject(const std::string& bundleName, const std::string& objectName,
                              AssetCallback<JsonValue> finishCallback);

  static std::string GetWindowBundleName(const std::string& windowName);
  // The bundle's template, else the built-in one. A window name that is not a plain
  // identifier (letters, digits, '_') gets none at once, with a log line.
  static void LoadWindow(const std::string& windowName, AssetCallback<JsonValue> finishCallback);
  static void LoadWindow(const std::string& windowName, ProcessCallback processCallback,
                         AssetCallback<JsonValue> finishCallback);
  // The built-in template (at once, without progress), else LoadWindow.
  static void LoadWindowFromResource(const std::string& windowName, ProcessCallback processCallback,
                                     AssetCallback<JsonValue> finishCallback);

 private:
  template <class T>
  static std::optional<T> Convert(const engine::AssetPtr& asset);
  static std::string BundleName(const std::string& prefix, const std::string& name);
  static bool IsWindowName(const std::string& windowName);
};

}  // namespace qemo
