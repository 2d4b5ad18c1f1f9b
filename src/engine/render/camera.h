// A camera. Headless, it has no scene to draw: rendering into a target fills it with the
// background colour, which is all such a camera can show. Without a target it renders to
// the screen, which keeps nothing.
//
// Its projection is real, so that points can be mapped between the world and the screen:
// perspective with a vertical field of view, or orthographic with a half height (size),
// over the screen's aspect ratio. The camera looks along its own +z with +y up (a
// left-handed frame, as the scene's transforms are). Screen points are pixels from the
// bottom left corner; their z is the distance in front of the camera along its view axis.
#pragma once

#include <utility>

#include "engine/resources/render_texture.h"
#include "engine/runtime/class_registry.h"
#include "engine/math/color.h"
#include "engine/runtime/component.h"
#include "engine/math/vector3.h"
#include "engine/render/ray.h"

namespace qemo::engine {

class Camera : public Component {
 public:
  // Defined with the registration, so that any use of the class links it in.
  ~Camera() override;
  static void Bind(ClassBinder<Camera>& c);

  Color BackgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(Color color) { backgroundColor_ = color; }
  // Null: the screen.
  const RenderTexturePtr& TargetTexture() const { return targetTexture_; }
  void SetTargetTexture(RenderTexturePtr target) { targetTexture_ = std::move(target); }

  // One rendering now, into the target.
  void Render();

  bool Orthographic() const { return orthographic_; }
  void SetOrthographic(bool orthographic) { orthographic_ = orthographic; }
  // Vertical, in degrees (perspective).
  float FieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
  // Half the height of the view, in world units (orthographic).
  float OrthographicSize() const { return orthographicSize_; }
  void SetOrthographicSize(float size) { orthographicSize_ = size; }
  float NearClipPlane() const { return nearClipPlane_; }
  float FarClipPlane() const { return farClipPlane_; }
  void SetClipPlanes(float nearPlane, float farPlane);
  // Screen width over height; 1 for a screen without height.
  static float Aspect();

  // A world point on the screen (z: its depth in front of the camera; negative behind it).
  Vector3 WorldToScreenPoint(Vector3 world) const;
  // The world point at the screen point's pixel, z units in front of the camera.
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  // From the near plane through the pixel (x, y; z ignored), direction of unit length.
  Ray ScreenPointToRay(Vector3 screen) const;
  // The first camera among the runtime's active objects, depth first from the roots, or null.
  static Camera* Main();

 private:
  Color backgroundColor_{0.19f, 0.3f, 0.47f, 0};
  RenderTexturePtr targetTexture_;
  bool orthographic_ = false;
  float fieldOfView_ = 60;
  float orthographicSize_ = 5;
  float nearClipPlane_ = 0.3f;
  float farClipPlane_ = 1000;
};

}  // namespace qemo::engine
