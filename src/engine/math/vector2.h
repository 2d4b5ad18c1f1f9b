// The 2D and 4D vectors of widgets: clip offsets, sizes and clip regions.
#pragma once

namespace qemo::engine {

struct Vector2 {
  float x = 0;
  float y = 0;

  friend Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
  friend bool operator==(const Vector2&, const Vector2&) = default;
};

// A panel's clip region: centre (x, y) and size (z, w).
struct Vector4 {
  float x = 0;
  float y = 0;
  float z = 0;
  float w = 0;

  friend bool operator==(const Vector4&, const Vector4&) = default;
};

}  // namespace qemo::engine
