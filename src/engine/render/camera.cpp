#include "engine/render/camera.h"

namespace qemo::engine {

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

}  // namespace qemo::engine
