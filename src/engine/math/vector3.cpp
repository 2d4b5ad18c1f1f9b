/*
 * Implements vector division, quaternion products and the conversion between Euler angles and
 * quaternions. Euler and EulerAngles must agree on one rotation order, since the second reads its
 * angles from the matrix that the first one's product stands for.
 */
#include "engine/math/vector3.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qemo::engine {

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

float Div(float a, float b) { return b == 0 ? 0 : a / b; }

// Wraps into [0, 360): -90 gives 270. A tiny negative angle can round up to exactly 360 after the
// addition, hence the last check.
float Normalized(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  return d >= 360.0f ? 0 : d;
}

}  // namespace

Vector3 Vector3::Divide(Vector3 a, Vector3 b) { return {Div(a.x, b.x), Div(a.y, b.y), Div(a.z, b.z)}; }

Quaternion operator*(Quaternion a, Quaternion b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Rotates with two cross products instead of q * v * inverse; this holds only for a unit
// quaternion.
Vector3 operator*(Quaternion q, Vector3 v) {
  const Vector3 u{q.x, q.y, q.z};
  const Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * q.w + Vector3::Cross(u, t);
}

Quaternion Quaternion::Euler(Vector3 degrees) {
  const float hx = degrees.x * kDegToRad / 2, hy = degrees.y * kDegToRad / 2, hz = degrees.z * kDegToRad / 2;
  const Quaternion qx{std::sin(hx), 0, 0, std::cos(hx)};
  const Quaternion qy{0, std::sin(hy), 0, std::cos(hy)};
  const Quaternion qz{0, 0, std::sin(hz), std::cos(hz)};
  // The rightmost factor acts first.
  return qy * qx * qz;
}

Vector3 Quaternion::EulerAngles() const {
  // Rotation matrix entries of R = Ry * Rx * Rz.
  const float m12 = 2 * (y * z - w * x);
  const float m02 = 2 * (x * z + w * y);
  const float m22 = 1 - 2 * (x * x + y * y);
  const float m10 = 2 * (x * y + w * z);
  const float m11 = 1 - 2 * (x * x + z * z);
  const float m20 = 2 * (x * z - w * y);
  const float m00 = 1 - 2 * (y * y + z * z);
  // Rounding can push the sine slightly past 1, where asin would give NaN.
  const float sx = std::clamp(-m12, -1.0f, 1.0f);
  Vector3 r;
  r.x = std::asin(sx);
  // Near 90 degrees of X the four entries used here all approach zero and no longer fix Y and Z.
  if (std::abs(sx) < 0.9999f) {
    r.y = std::atan2(m02, m22);
    r.z = std::atan2(m10, m11);
  } else {  // gimbal lock: put the whole turn into Y
    r.y = std::atan2(-m20, m00);
    r.z = 0;
  }
  return {Normalized(r.x * kRadToDeg), Normalized(r.y * kRadToDeg), Normalized(r.z * kRadToDeg)};
}

}  // namespace qemo::engine
