// Roots and sign intervals of functions of time: Brent's method (Brent
// 1973, "zeroin": inverse quadratic interpolation and secant steps guarded
// by bisection) on a bracket, and the intervals where a smooth function is
// not negative, from samples, the extrema between them and the roots.
#pragma once

#include <cmath>
#include <utility>
#include <vector>

namespace quelmaris::night {

struct Interval {
  double start = 0, end = 0;
};
using Intervals = std::vector<Interval>;

// The common part of two sorted lists of disjoint intervals.
Intervals intersect(const Intervals& a, const Intervals& b);
// The parts of a outside b (both sorted lists of disjoint intervals).
Intervals subtract(const Intervals& a, const Intervals& b);

// A root of f in [a, b], where fa = f(a) and fb = f(b) have opposite signs
// (or one is zero), to within tolerance (absolute). At most 100 steps.
template <class F>
double findRoot(F&& f, double a, double b, double fa, double fb, double tolerance) {
  if (fa == 0) return a;
  if (fb == 0) return b;
  double c = a, fc = fa, d = b - a, e = d;
  for (int iteration = 0; iteration < 100; ++iteration) {
    if ((fb > 0) == (fc > 0)) {
      c = a;
      fc = fa;
      d = e = b - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    double tol = 2 * 2.220446049250313e-16 * std::fabs(b) + 0.5 * tolerance;
    double m = 0.5 * (c - b);
    if (std::fabs(m) <= tol || fb == 0) return b;
    if (std::fabs(e) >= tol && std::fabs(fa) > std::fabs(fb)) {
      double s = fb / fa, p, q;
      if (a == c) {
        p = 2 * m * s;
        q = 1 - s;
      } else {
        double qa = fa / fc, r = fb / fc;
        p = s * (2 * m * qa * (qa - r) - (b - a) * (r - 1));
        q = (qa - 1) * (r - 1) * (s - 1);
      }
      if (p > 0) {
        q = -q;
      } else {
        p = -p;
      }
      if (2 * p < std::fmin(3 * m * q - std::fabs(tol * q), std::fabs(e * q))) {
        e = d;
        d = p / q;
      } else {
        d = m;
        e = m;
      }
    } else {
      d = m;
      e = m;
    }
    a = b;
    fa = fb;
    b += std::fabs(d) > tol ? d : (m > 0 ? tol : -tol);
    fb = f(b);
  }
  return b;
}

// The minimum of f on [a, b] by golden section, to within tolerance; f is
// taken as unimodal there. Returns the abscissa and the value.
template <class F>
std::pair<double, double> findMinimum(F&& f, double a, double b, double tolerance) {
  constexpr double ratio = 0.6180339887498949;
  double x1 = b - ratio * (b - a), x2 = a + ratio * (b - a);
  double f1 = f(x1), f2 = f(x2);
  for (int iteration = 0; iteration < 100 && b - a > tolerance; ++iteration) {
    if (f1 <= f2) {
      b = x2;
      x2 = x1;
      f2 = f1;
      x1 = b - ratio * (b - a);
      f1 = f(x1);
    } else {
      a = x1;
      x1 = x2;
      f1 = f2;
      x2 = a + ratio * (b - a);
      f2 = f(x2);
    }
  }
  return f1 <= f2 ? std::pair{x1, f1} : std::pair{x2, f2};
}

// The intervals of [a, b] where f >= 0. f is sampled every step or so; a
// local minimum among the samples that are all non-negative (or a maximum
// among negative ones) is refined first, so that a dip (or a peak) between
// samples is not missed; every change of sign is a root to within
// tolerance.
template <class F>
Intervals nonNegativeIntervals(F&& f, double a, double b, double step, double tolerance) {
  Intervals result;
  if (!(b > a)) return result;
  int count = static_cast<int>(std::ceil((b - a) / step));
  if (count < 2) count = 2;
  std::vector<double> t(count + 1), v(count + 1);
  for (int i = 0; i <= count; ++i) {
    t[i] = i == count ? b : a + (b - a) * i / count;
    v[i] = f(t[i]);
  }
  // Extrema between samples that do not change sign, inserted as samples.
  std::vector<double> ts{t[0]}, vs{v[0]};
  for (int i = 1; i <= count; ++i) {
    if (i < count) {
      bool dip = v[i] <= v[i - 1] && v[i] <= v[i + 1] && v[i - 1] >= 0 && v[i] >= 0 && v[i + 1] >= 0;
      bool peak = v[i] >= v[i - 1] && v[i] >= v[i + 1] && v[i - 1] < 0 && v[i] < 0 && v[i + 1] < 0;
      if (dip || peak) {
        double sign = dip ? 1 : -1;
        auto extremum =
            findMinimum([&](double x) { return sign * f(x); }, t[i - 1], t[i + 1], tolerance);
        double value = sign * extremum.second;
        if ((value < 0) == dip) {
          // Keep the order of the samples.
          if (extremum.first < t[i] && extremum.first > ts.back()) {
            ts.push_back(extremum.first);
            vs.push_back(value);
          }
          ts.push_back(t[i]);
          vs.push_back(v[i]);
          if (extremum.first > t[i]) {
            ts.push_back(extremum.first);
            vs.push_back(value);
          }
          continue;
        }
      }
    }
    ts.push_back(t[i]);
    vs.push_back(v[i]);
  }
  bool inside = vs[0] >= 0;
  double start = ts[0];
  for (std::size_t i = 1; i < ts.size(); ++i) {
    bool now = vs[i] >= 0;
    if (now == inside) continue;
    double root = findRoot(f, ts[i - 1], ts[i], vs[i - 1], vs[i], tolerance);
    if (inside) {
      if (root > start) result.push_back({start, root});
    } else {
      start = root;
    }
    inside = now;
  }
  if (inside && b > start) result.push_back({start, b});
  return result;
}

}  // namespace quelmaris::night
