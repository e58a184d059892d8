#include "night/sky/two_body.h"

#include <cmath>
#include <cstring>
#include <cstdint>
#include <limits>

#include "night/numbers/double_math.h"
#include "night/numbers/rotations.h"

namespace quelmaris::night {
namespace {

constexpr double gaussianMu = gaussianGravitationalConstant * gaussianGravitationalConstant;
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Double-double numbers (hi + lo, |lo| <= ulp(hi)/2), from error-free sums
// and products (Dekker; Knuth, TAOCP 2, 4.2.2): the period of an ellipse and
// the time reduced modulo it, so that n periods cost no n-fold error.
struct TwoDoubles {
  double hi = 0, lo = 0;
};

TwoDoubles quickTwoSum(double a, double b) {  // |a| >= |b|
  double s = a + b;
  return {s, b - (s - a)};
}

TwoDoubles twoSum(double a, double b) {
  double s = a + b;
  double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// Veltkamp's split into two halves of 26 bits.
TwoDoubles halves(double a) {
  double c = 134217729.0 * a;
  double hi = c - (c - a);
  return {hi, a - hi};
}

TwoDoubles twoProduct(double a, double b) {
  double p = a * b;
  TwoDoubles x = halves(a), y = halves(b);
  return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

TwoDoubles add(TwoDoubles a, TwoDoubles b) {
  TwoDoubles s = twoSum(a.hi, b.hi);
  return quickTwoSum(s.hi, s.lo + a.lo + b.lo);
}

TwoDoubles multiply(TwoDoubles a, TwoDoubles b) {
  TwoDoubles p = twoProduct(a.hi, b.hi);
  return quickTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

TwoDoubles divide(double a, TwoDoubles b) {
  double first = a / b.hi;
  TwoDoubles rest = add({a, 0}, multiply(b, {-first, 0}));
  return quickTwoSum(first, rest.hi / b.hi);
}

TwoDoubles squareRoot(TwoDoubles a) {
  double s = std::sqrt(a.hi);
  TwoDoubles square = twoProduct(s, s);
  TwoDoubles rest = add(a, {-square.hi, -square.lo});
  return quickTwoSum(s, rest.hi / (2 * s));
}

// 2 pi / k, days per AU^1.5 (50-digit value, split).
constexpr TwoDoubles daysPerRadianOfMeanMotion = {365.25689832632816, 9.324164039300187e-15};

// The period of an ellipse (e < 1), days: 2 pi a^1.5 / k, a = q / (1 - e).
TwoDoubles ellipsePeriod(double q, double e) {
  TwoDoubles a = divide(q, twoSum(1.0, -e));
  return multiply(daysPerRadianOfMeanMotion, multiply(a, squareRoot(a)));
}

// The Stumpff functions c1, c2, c3 of z (c_k(z) = sum_j (-z)^j / (k + 2j)!).
struct Stumpff {
  double c1 = 1, c2 = 0.5, c3 = 1.0 / 6;
};

Stumpff stumpff(double z) {
  if (z > 4) {
    // sqrt(z) >= 2: h - sin h keeps all but one bit.
    double h = std::sqrt(z);
    double sinH = sine(h), sinHalf = sine(0.5 * h);
    return {sinH / h, 2 * sinHalf * sinHalf / z, (h - sinH) / (z * h)};
  }
  if (z < -36) {
    // sqrt(-z) > 6: no cancellation in cosh h - 1 or sinh h - h.
    double h = std::sqrt(-z);
    double grown = exponential(h), shrunk = 1 / grown;
    double sinhH = 0.5 * (grown - shrunk), coshH = 0.5 * (grown + shrunk);
    return {sinhH / h, (coshH - 1) / -z, (sinhH - h) / (-z * h)};
  }
  // The series: alternating with falling terms below 4, positive above -36.
  // A term of c1 takes the factor the term of c3 before it took:
  // (k + 2)(k + 3) at j + 1 is (k + 4)(k + 5) at j.
  Stumpff c{0, 0, 0};
  double t1 = 1, t2 = 0.5, t3 = 1.0 / 6;
  double factor1 = -z / 6;
  for (int j = 0; j < 40; ++j) {
    c.c1 += t1;
    c.c2 += t2;
    c.c3 += t3;
    if (std::fabs(t1) <= 1e-18 * c.c1 && std::fabs(t2) <= 1e-18 * c.c2 && std::fabs(t3) <= 1e-18 * c.c3) break;
    double k = 2.0 * j;
    double factor3 = -z / ((k + 4) * (k + 5));
    t1 *= factor1;
    t2 *= -z / ((k + 3) * (k + 4));
    t3 *= factor3;
    factor1 = factor3;
  }
  return c;
}

// The root s >= 0 of A s^3 + q s = t (A >= 0, q > 0, t > 0), by Cardano's
// formula written without cancellation: with lambda = A t^2 / q^3 and
// s = sigma t / q, sigma^3 + 3P sigma - 2R = 0, P = 1/(3 lambda),
// R = 1/(2 lambda), w^3 = R + sqrt(R^2 + P^3), sigma = 2R / (w^2 + P + P^2/w^2).
double cubicRoot(double a, double q, double t) {
  double lambda = a * t * t / (q * q * q);
  if (!(lambda > 1e-30)) return t / q;
  if (lambda > 1e30) return power(t / a, 1.0 / 3);
  double p = 1 / (3 * lambda), r = 1 / (2 * lambda);
  double w = power(r + std::sqrt(r * r + p * p * p), 1.0 / 3);
  double pw = p / w;
  return 2 * r / (w * w + p + pw * pw) * (t / q);
}

double inverseHyperbolicSine(double x) {  // x >= 0
  if (x > 1e150) return naturalLogarithm(2.0) + naturalLogarithm(x);
  return naturalLogarithm(x + std::sqrt(x * x + 1));
}

// The time t > 0 days after perihelion (reduced to half a period for an
// ellipse) whose universal anomaly s >= 0 is sought.
struct KeplerProblem {
  double q, e, beta, t;
  double muE() const { return gaussianMu * e; }
  // Time since perihelion minus t, and its derivative r.
  double excess(double s, const Stumpff& c) const { return (q * s - t) + muE() * s * s * s * c.c3; }
  double radius(double s, const Stumpff& c) const { return q + muE() * s * s * c.c2; }
  double newtonStep(double s) const {
    Stumpff c = stumpff(beta * s * s);
    return s - excess(s, c) / radius(s, c);
  }
};

// The anomaly s, and the Stumpff functions of beta s^2 (from its last
// step, whose s it is).
double universalAnomaly(const KeplerProblem& k, Stumpff& atRoot) {
  // The time is increasing in s and convex while E < pi (all s for e >= 1):
  // Newton's method from any s above the root falls to it monotonically,
  // and one step from below the root lands above it.
  double upper = k.t / k.q;  // the time is at least q s
  double cubic = cubicRoot(k.muE() / 6, k.q, k.t);  // c3 = 1/6
  if (k.beta <= 0) {
    upper = std::fmin(upper, cubic);  // c3 >= 1/6
  }
  if (k.beta < 0) {
    // H = sqrt(-beta) s solves e sinh H - H = M: H >= asinh(M / e).
    double rootMinusBeta = std::sqrt(-k.beta);
    double meanAnomaly = k.t * (-k.beta * rootMinusBeta) / gaussianMu;
    double lower = inverseHyperbolicSine(meanAnomaly / k.e) / rootMinusBeta;
    upper = std::fmin(upper, k.newtonStep(lower));
  } else if (k.beta > 0) {
    upper = std::fmin(upper, k.newtonStep(cubic));  // c3 <= 1/6: the cubic is below
    upper = std::fmin(upper, pi / std::sqrt(k.beta));  // E = pi
  }
  double s = upper;
  double previous = std::numeric_limits<double>::infinity();
  for (int i = 0; i < 100; ++i) {
    Stumpff c = stumpff(k.beta * s * s);
    atRoot = c;
    double step = k.excess(s, c) / k.radius(s, c);
    if (!(std::fabs(step) < previous) && std::fabs(step) <= 1e-9 * s) return s;  // rounding noise
    if (std::isnan(step)) return s;
    s -= step;
    if (step == 0) return s;
    previous = std::fabs(step);
  }
  atRoot = stumpff(k.beta * s * s);
  return s;
}

// Far along a hyperbola (H = sqrt(-beta) s > 6) the last steps are taken
// in H itself: H computed from s carries a rounding that sinh H multiplies
// by H, whereas the time as a function of H,
//     t = q H / sqrt(-beta) + mu e (sinh H - H) / (-beta)^1.5,
// and the place, s c1 = sinh H / sqrt(-beta), s^2 c2 = (cosh H - 1) / -beta,
// keep the precision of the exponential.
void hyperbolicFinish(const KeplerProblem& k, double s, double& sc1, double& ssc2) {
  double root = std::sqrt(-k.beta);
  double linear = k.q / root, cubic = k.muE() / (-k.beta * root);
  double h = root * s;
  double previous = std::numeric_limits<double>::infinity();
  for (int i = 0; i < 100; ++i) {
    double grown = exponential(h), shrunk = 1 / grown;
    double sinhH = 0.5 * (grown - shrunk), coshH = 0.5 * (grown + shrunk);
    double step = ((linear * h - k.t) + cubic * (sinhH - h)) / (linear + cubic * (coshH - 1));
    if (!(std::fabs(step) < previous) || std::isnan(step) || step == 0) break;
    h -= step;
    previous = std::fabs(step);
  }
  double grown = exponential(h), shrunk = 1 / grown;
  sc1 = 0.5 * (grown - shrunk) / root;
  ssc2 = (0.5 * (grown + shrunk) - 1) / -k.beta;
}

// The rotation from an orbit's plane to the ecliptic of J2000. One body's
// places are asked for many times in a row (each light-time, each node of
// its night's grid), and its four rotations cost more than Kepler's
// equation: the last orbit's matrix is kept, for angles of the same bits.
const Mat3& planeToEcliptic(const Orbit& orbit) {
  struct Kept {
    std::uint64_t angles[3] = {0, 0, 0};
    bool made = false;
    Mat3 rotation;
  };
  thread_local Kept kept;
  // The angles' bits (memcpy: not every build's library has std::bit_cast).
  const double given[3] = {orbit.node, orbit.inclination, orbit.perihelion};
  std::uint64_t angles[3];
  std::memcpy(angles, given, sizeof angles);
  if (!kept.made || angles[0] != kept.angles[0] || angles[1] != kept.angles[1] || angles[2] != kept.angles[2]) {
    kept.rotation = rotationZ(-reducedDegrees(orbit.node)) * rotationX(-reducedDegrees(orbit.inclination)) *
                    rotationZ(-reducedDegrees(orbit.perihelion));
    for (int i = 0; i < 3; ++i) kept.angles[i] = angles[i];
    kept.made = true;
  }
  return kept.rotation;
}

}  // namespace

PlanePosition orbitPlanePosition(double q, double e, double dtDays) {
  if (!(q > 0) || !(e >= 0) || !std::isfinite(q) || !std::isfinite(e) || !std::isfinite(dtDays)) {
    return {notANumber, notANumber, notANumber};
  }
  double beta = gaussianMu * (1 - e) / q;
  double dt = dtDays;
  if (beta > 0) {
    TwoDoubles period = ellipsePeriod(q, e);
    // Each pass leaves at most 2^-52 of the time (a time beyond about 2^53
    // periods, whose phase no double can give, needs several).
    for (int i = 0; i < 24 && std::fabs(dt) > 0.5 * period.hi; ++i) {
      double n = std::round(dt / period.hi);
      TwoDoubles elapsed = multiply(period, {n, 0});
      dt = add({dt, 0}, {-elapsed.hi, -elapsed.lo}).hi;
    }
  }
  if (dt == 0) return {q, 0, q};
  KeplerProblem problem{q, e, beta, std::fabs(dt)};
  Stumpff c;
  double s = universalAnomaly(problem, c);
  double sc1 = 0, ssc2 = 0;  // s c1 and s^2 c2
  if (beta * s * s < -36) {
    hyperbolicFinish(problem, s, sc1, ssc2);
  } else {
    sc1 = s * c.c1;
    ssc2 = s * s * c.c2;
  }
  double y = std::sqrt(gaussianMu * q * (1 + e)) * sc1;
  return {q - gaussianMu * ssc2, dt < 0 ? -y : y, q + gaussianMu * e * ssc2};
}

Vec3 heliocentricOrbitPosition(const Orbit& orbit, double jdTT) {
  PlanePosition p = orbitPlanePosition(orbit.q, orbit.e, jdTT - orbit.perihelionTime);
  // From the orbit's plane to the ecliptic of J2000, then to its equator.
  static const Mat3 eclipticToEquator = rotationX(-84381.448 * arcsecond);
  return eclipticToEquator * (planeToEcliptic(orbit) * Vec3{p.x, p.y, 0});
}

}  // namespace quelmaris::night
