// The small vector and rotation types of object transforms.
#pragma once

namespace qemo::engine {

struct Vector3 {
  float x = 0;
  float y = 0;
  float z = 0;

  friend Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend bool operator==(const Vector3&, const Vector3&) = default;
  // Component-wise product and quotient (a zero divisor gives 0).
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static Vector3 Divide(Vector3 a, Vector3 b);
  static Vector3 Cross(Vector3 a, Vector3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
};

// A unit quaternion. Euler angles are degrees, applied about Z, then X, then Y.
struct Quaternion {
  float x = 0;
  float y = 0;
  float z = 0;
  float w = 1;

  static Quaternion Euler(Vector3 degrees);
  // Angles in [0, 360).
  Vector3 EulerAngles() const;
  Quaternion Inverse() const { return {-x, -y, -z, w}; }

  friend Quaternion operator*(Quaternion a, Quaternion b);
  // The vector rotated.
  friend Vector3 operator*(Quaternion q, Vector3 v);
  friend bool operator==(const Quaternion&, const Quaternion&) = default;
};

}  // namespace qemo::engine
