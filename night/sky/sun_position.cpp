#include "night/sky/sun_position.h"

#include <cmath>

#include "night/sky/vsop87_earth_table.h"

namespace quelmaris::night {
namespace {

struct SeriesValue {
  double value = 0;       // the coordinate
  double derivative = 0;  // per Julian millennium
};

SeriesValue evaluate(const Vsop87Series* series, std::size_t count, double tau, bool withDerivative) {
  SeriesValue result;
  double powerOfTau = 1, previousPower = 0;  // tau^n and tau^(n-1)
  int power = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const Vsop87Series& s = series[k];
    while (power < s.power) {
      previousPower = powerOfTau;
      powerOfTau *= tau;
      ++power;
    }
    double sum = 0, sumDerivative = 0;
    for (std::size_t i = 0; i < s.count; ++i) {
      const Vsop87Term& t = s.terms[i];
      // cosine and sine reduce the argument themselves, against pi/2 to
      // more bits than a double's 2 pi would.
      const double argument = t.b + t.c * tau;
      if (withDerivative) {
        double sineOf, cosineOf;
        sineAndCosine(argument, sineOf, cosineOf);
        sum += t.a * cosineOf;
        sumDerivative -= t.a * t.c * sineOf;
      } else {
        sum += t.a * cosine(argument);
      }
    }
    result.value += powerOfTau * sum;
    result.derivative += powerOfTau * sumDerivative + (power > 0 ? power * previousPower * sum : 0);
  }
  return result;
}

}  // namespace

EarthState vsop87Heliocentric(const Vsop87Body& body, double T, bool withVelocity) {
  double tau = T / 10;
  SeriesValue l = evaluate(body.l, body.lCount, tau, withVelocity);
  SeriesValue b = evaluate(body.b, body.bCount, tau, withVelocity);
  SeriesValue r = evaluate(body.r, body.rCount, tau, withVelocity);
  double cl = 0, sl = 0, cb = 0, sb = 0;
  sineAndCosine(l.value, sl, cl);
  sineAndCosine(b.value, sb, cb);
  Vec3 p{r.value * cb * cl, r.value * cb * sl, r.value * sb};
  // The dynamical ecliptic of J2000 (VSOP87) to the FK5 equator of J2000.
  const Mat3 toFk5{{{1.0, 0.000000440360, -0.000000190919},
                    {-0.000000479966, 0.917482137087, -0.397776982902},
                    {0.0, 0.397776982902, 0.917482137087}}};
  if (!withVelocity) return {toFk5 * p, {}};
  // d/dtau of the rectangular coordinates, then per day.
  Vec3 v{r.derivative * cb * cl - r.value * sb * b.derivative * cl - r.value * cb * sl * l.derivative,
         r.derivative * cb * sl - r.value * sb * b.derivative * sl + r.value * cb * cl * l.derivative,
         r.derivative * sb + r.value * cb * b.derivative};
  v = (1.0 / 365250.0) * v;
  return {toFk5 * p, toFk5 * v};
}

EarthState earthHeliocentric(double T) { return vsop87Heliocentric(earthVsop87, T, true); }

}  // namespace quelmaris::night
