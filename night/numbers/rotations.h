// Three-vectors and rotation matrices for the planner's frames.
#pragma once

#include <cmath>

#include "night/numbers/double_math.h"

namespace quelmaris::night {

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

struct Mat3 {
  double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(double s, Vec3 a) { return {s * a.x, s * a.y, s * a.z}; }
inline double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double norm(Vec3 a) { return std::sqrt(dot(a, a)); }
inline Vec3 unit(Vec3 a) { return (1.0 / norm(a)) * a; }

// The angle between two directions, accurate at every size.
inline double angleBetween(Vec3 a, Vec3 b) { return arcTangent2(norm(cross(a, b)), dot(a, b)); }

inline Vec3 operator*(const Mat3& r, Vec3 a) {
  return {r.m[0][0] * a.x + r.m[0][1] * a.y + r.m[0][2] * a.z,
          r.m[1][0] * a.x + r.m[1][1] * a.y + r.m[1][2] * a.z,
          r.m[2][0] * a.x + r.m[2][1] * a.y + r.m[2][2] * a.z};
}

inline Mat3 operator*(const Mat3& a, const Mat3& b) {
  Mat3 c;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      c.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    }
  }
  return c;
}

// Rotations of the frame (not of the vector) by angle about an axis, as
// in the IAU conventions: R1 about x, R2 about y, R3 about z.
inline Mat3 rotationX(double angle) {
  double s = sine(angle), c = cosine(angle);
  return {{{1, 0, 0}, {0, c, s}, {0, -s, c}}};
}
inline Mat3 rotationY(double angle) {
  double s = sine(angle), c = cosine(angle);
  return {{{c, 0, -s}, {0, 1, 0}, {s, 0, c}}};
}
inline Mat3 rotationZ(double angle) {
  double s = sine(angle), c = cosine(angle);
  return {{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}};
}

inline Vec3 fromSpherical(double longitude, double latitude) {
  double cl = cosine(latitude);
  return {cl * cosine(longitude), cl * sine(longitude), sine(latitude)};
}

inline constexpr double pi = 3.141592653589793238;
inline constexpr double twoPi = 6.283185307179586477;
inline constexpr double degree = pi / 180.0;
inline constexpr double arcsecond = pi / 648000.0;

// fmod(angle, twoPi), exactly: within two turns the one subtraction is
// exact (Sterbenz), the zero's sign that of angle as fmod gives it.
inline double turnRemainder(double angle) {
  const double size = std::fabs(angle);
  if (size < twoPi) return angle;
  if (size < 2 * twoPi) {
    const double r = size - twoPi;
    return angle < 0 ? -r : r;
  }
  return std::fmod(angle, twoPi);
}

// angle reduced to -pi..pi.
inline double wrapPi(double angle) {
  double a = turnRemainder(angle);
  if (a > pi) a -= twoPi;
  if (a <= -pi) a += twoPi;
  return a;
}
// angle reduced to 0..2 pi.
inline double wrapTwoPi(double angle) {
  double a = turnRemainder(angle);
  return a < 0 ? a + twoPi : a;
}
// degrees reduced to 0..360 (exactly, by fmod), then radians.
inline double reducedDegrees(double degrees) {
  double d = std::fmod(degrees, 360.0);
  if (d < 0) d += 360.0;
  return d * degree;
}

}  // namespace quelmaris::night
