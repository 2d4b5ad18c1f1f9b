/*
 * Draws cameras and textures into off-screen targets, copies the pixels into ordinary textures,
 * and removes an object's children. Screenshots and scaling share one path: CreateRenderTexture
 * fills a target, then ReadBack copies it and releases it. The active render texture is shared
 * state that these functions leave at null, so one a caller had set must be set again. The
 * overloads taking a factor compute whole sides and pass them to those taking a size.
 */
#include "services/ui_util.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "engine/runtime/screen.h"

#define PATCH_CLASS UiUtil

namespace qemo {

namespace {

// floor(side * scale), refused when it is no size at all.
int ScaledSide(int side, float scale) {
  // Rounds down: a side of 101 at 0.5 gives 50.5 and so 50.
  const double scaled = std::floor(static_cast<double>(side) * scale);
  // Refused before the cast, since converting NaN or a value outside int's range is undefined. A
  // result of 0 passes.
  if (!std::isfinite(scaled) || scaled < 0 || scaled > engine::Texture::kMaxSide) {
    throw std::invalid_argument("cannot scale a side of " + std::to_string(side) + " by " + std::to_string(scale));
  }
  return static_cast<int>(scaled);
}

// The pixels of a fresh texture read from the target, which is then released.
void ReadBack(const engine::RenderTexturePtr& target, engine::Texture& into) {
  // ReadPixels takes its pixels from the active target, so this comes first; it is deactivated
  // before its release so that no released target stays active.
  engine::RenderTexture::SetActive(target);
  engine::ReadPixels(into, 0, 0, into.Width(), into.Height(), 0, 0);
  engine::RenderTexture::SetActive(nullptr);
  target->Release();
}

}  // namespace

void UiUtil::Clear(engine::GameObject* transform, const std::function<bool(engine::GameObject* child)>& predicate) {
  PATCHABLE_STATIC_VOID(Clear, transform, predicate);
  if (!transform) return;
  for (engine::GameObject* child : transform->Children()) {
    // Destroying inside the loop works because children leave only at the end of the frame.
    if (!predicate || predicate(child)) transform->runtime().Destroy(child);
  }
}

engine::TexturePtr UiUtil::ScreenShot(engine::Camera* camera, int width, int height) {
  PATCHABLE_STATIC(ScreenShot, camera, width, height);
  if (!camera) {
    engine::Log::Error("ScreenShot needs a camera");
    return nullptr;
  }
  // Each side falls back on its own: 0 by 200 means the screen's width by 200.
  if (width == 0) width = engine::Screen::Width();
  if (height == 0) height = engine::Screen::Height();
  engine::RenderTexturePtr target = CreateRenderTexture(camera, width, height);
  auto shot = std::make_shared<engine::Texture>(width, height, engine::TextureFormat::RGB24);
  ReadBack(target, *shot);
  return shot;
}

engine::RenderTexturePtr UiUtil::CreateRenderTexture(engine::Camera* camera, int width, int height) {
  PATCHABLE_STATIC(CreateRenderTexture, camera, width, height);
  if (!camera) throw std::invalid_argument("CreateRenderTexture needs a camera");
  auto target = std::make_shared<engine::RenderTexture>(width, height, 24);
  // Attached for this one rendering and then detached, so the camera does not go on drawing into
  // the target. A target it had before is not put back.
  camera->SetTargetTexture(target);
  camera->Render();
  camera->SetTargetTexture(nullptr);
  return target;
}

engine::RenderTexturePtr UiUtil::CreateRenderTexture(const engine::Texture& texture, int width, int height) {
  PATCHABLE_STATIC(CreateRenderTexture/texture, &texture, width, height);
  auto target = std::make_shared<engine::RenderTexture>(width, height, 24);
  engine::RenderTexture::SetActive(target);
  target->Clear({0, 0, 0, 0});
  target->Draw(texture);
  engine::RenderTexture::SetActive(nullptr);
  return target;
}

void UiUtil::Scale(engine::Texture& texture, float scale) {
  PATCHABLE_STATIC_VOID(Scale, &texture, scale);
  // Both sides are computed before anything changes, so a refused factor throws with the texture
  // intact.
  Scale(texture, ScaledSide(texture.Width(), scale), ScaledSide(texture.Height(), scale));
}

void UiUtil::Scale(engine::Texture& texture, int width, int height) {
  PATCHABLE_STATIC_VOID(Scale/3, &texture, width, height);
  // The old pixels must be drawn before the next statement replaces them.
  engine::RenderTexturePtr target = CreateRenderTexture(texture, width, height);
  // Assigning into the existing object lets everyone who holds it see the new size; format and
  // name are carried over.
  texture = engine::Texture(width, height, texture.Format(), texture.Name());
  ReadBack(target, texture);
}

engine::TexturePtr UiUtil::ToScale(const engine::Texture& texture, float scale) {
  PATCHABLE_STATIC(ToScale, &texture, scale);
  return ToScale(texture, ScaledSide(texture.Width(), scale), ScaledSide(texture.Height(), scale));
}

engine::TexturePtr UiUtil::ToScale(const engine::Texture& texture, int width, int height) {
  PATCHABLE_STATIC(ToScale/3, &texture, width, height);
  engine::RenderTexturePtr target = CreateRenderTexture(texture, width, height);
  // Keeps the source's format but, unlike Scale, does not pass on its name.
  auto scaled = std::make_shared<engine::Texture>(width, height, texture.Format());
  ReadBack(target, *scaled);
  return scaled;
}

}  // namespace qemo
