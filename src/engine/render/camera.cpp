/*
 * Fills a render target with the background colour and maps points between the world and the
 * screen. Each mapping builds its own Frame from the object's transform, the camera's settings and
 * the screen size at that moment, so there is no cached matrix to refresh after a change.
 * ScreenToWorldPoint builds on ScreenPointToRay, and Main searches the runtime's object tree for a
 * camera to use.
 */
#include "engine/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>
#include <glm/vec4.hpp>

#include "engine/render/transform_matrix.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/runtime.h"
#include "engine/runtime/screen.h"

namespace qemo::engine {

ENGINE_CLASS(Camera, Component, "Engine.Camera");

Camera::~Camera() = default;

void Camera::Bind(ClassBinder<Camera>& c) {
  c.Field("backgroundColor", &Camera::backgroundColor_)
      .Field("orthographic", &Camera::orthographic_)
      .Field("fieldOfView", &Camera::fieldOfView_)
      .Field("orthographicSize", &Camera::orthographicSize_)
      .Field("nearClipPlane", &Camera::nearClipPlane_)
      .Field("farClipPlane", &Camera::farClipPlane_);
}

void Camera::Render() {
  if (targetTexture_) targetTexture_->Clear(backgroundColor_);
}

// The camera's projection through glm: the view matrix of its world transform, a
// left-handed perspective or orthographic projection, and the maps between world and
// screen that the table's tile selection and prompts use.
namespace {

struct Frame {
  glm::vec3 position;
  glm::vec3 forward;
  glm::mat4 view;
  glm::mat4 projection;
};

// An inactive object ends the search of its whole branch, while a disabled camera is only passed
// over and the children are still searched. An object's own camera comes before those below it.
Camera* FirstCamera(GameObject* object) {
  if (!object->ActiveInHierarchy()) return nullptr;
  if (auto* camera = object->GetComponent<Camera>(); camera && camera->Enabled()) return camera;
  for (GameObject* child : object->Children()) {
    if (Camera* found = FirstCamera(child)) return found;
  }
  return nullptr;
}

// A camera without a game object is placed at the world origin with a default rotation.
Frame FrameOf(const Camera& camera) {
  Frame f;
  const GameObject* object = camera.gameObject();
  const Quaternion rotation = object ? object->WorldRotation() : Quaternion{};
  f.position = object ? ToGlm(object->WorldPosition()) : glm::vec3(0);
  f.forward = ToGlm(rotation * Vector3{0, 0, 1});
  const glm::vec3 up = ToGlm(rotation * Vector3{0, 1, 0});
  f.view = glm::lookAtLH(f.position, f.position + f.forward, up);
  const float aspect = Camera::Aspect();
  // Both projections use the NO form, with clip depth from -1 to 1, which projectNO and
  // unProjectNO below expect; the two sides must change together. For the orthographic one, size 5
  // at aspect 1.6 spans -8 to 8 across and -5 to 5 up.
  if (camera.Orthographic()) {
    const float h = camera.OrthographicSize();
    f.projection = glm::orthoLH_NO(-h * aspect, h * aspect, -h, h, camera.NearClipPlane(), camera.FarClipPlane());
  } else {
    f.projection = glm::perspectiveLH_NO(glm::radians(camera.FieldOfView()), aspect, camera.NearClipPlane(),
                                         camera.FarClipPlane());
  }
  return f;
}

glm::vec4 Viewport() {
  return {0.0f, 0.0f, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

}  // namespace

void Camera::SetClipPlanes(float nearPlane, float farPlane) {
  nearClipPlane_ = nearPlane;
  farClipPlane_ = farPlane;
}

float Camera::Aspect() {
  return Screen::Height() > 0 ? static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height()) : 1.0f;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const Frame f = FrameOf(*this);
  const glm::vec3 p = ToGlm(world);
  // Measured along the view axis, not straight to the point: one 4 units ahead and 3 to the side
  // has depth 4, though it is 5 away.
  const float depth = glm::dot(p - f.position, f.forward);
  const glm::vec3 screen = glm::projectNO(p, f.view, f.projection, Viewport());
  return {screen.x, screen.y, depth};
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
  const Frame f = FrameOf(*this);
  const glm::vec4 viewport = Viewport();
  // Window depth 0 is the near plane and 1 the far plane. Joining the two points gives the right
  // direction for both projections: spreading rays in perspective, parallel ones in orthographic.
  const glm::vec3 nearPoint = glm::unProjectNO(glm::vec3(screen.x, screen.y, 0.0f), f.view, f.projection, viewport);
  const glm::vec3 farPoint = glm::unProjectNO(glm::vec3(screen.x, screen.y, 1.0f), f.view, f.projection, viewport);
  return {FromGlm(nearPoint), FromGlm(glm::normalize(farPoint - nearPoint))};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  const Frame f = FrameOf(*this);
  const Ray ray = ScreenPointToRay(screen);
  const glm::vec3 origin = ToGlm(ray.origin);
  const glm::vec3 direction = ToGlm(ray.direction);
  // Along the ray to the plane at depth z in front of the camera.
  const float along = glm::dot(direction, f.forward);
  // The ray starts on the near plane, so the depth already covered is taken off, and a slanted ray
  // must travel further for the same depth. With near 0.3 and z 10, the centre ray needs 9.7; a
  // ray whose along is 0.5 needs 19.4.
  const float t = (screen.z - glm::dot(origin - f.position, f.forward)) / along;
  return FromGlm(origin + direction * t);
}

Camera* Camera::Main() {
  Runtime* runtime = Runtime::Current();
  if (!runtime) return nullptr;
  for (GameObject* root : runtime->Roots()) {
    if (Camera* found = FirstCamera(root)) return found;
  }
  return nullptr;
}

}  // namespace qemo::engine
