// The elementary functions of the planner, in double precision, computed
// from additions, multiplications, divisions and square roots alone (each
// correctly rounded by IEEE 754 on every platform), so that every build
// gives the same bits for the same argument. The system's libm is never
// called: its results differ between glibc, msvcrt and the web's library.
#pragma once

namespace quelmaris::night {

// Each result is within one ulp of the exact value (nearly always the
// correctly rounded double). NaN gives NaN; overflow gives infinity and
// underflow zero, as in C.
//
// Arguments in radians, of any size (NaN for infinities).
double sine(double x);
double cosine(double x);
// sine(x) and cosine(x) from one reduction of x: the same bits as each.
void sineAndCosine(double x, double& s, double& c);
// Principal values in radians: arcSine in -pi/2..pi/2, arcCosine in
// 0..pi (arguments beyond -1..1 give NaN), arcTangent2 in -pi..pi with the
// quadrant of (x, y), as atan2(y, x).
double arcSine(double x);
double arcCosine(double x);
double arcTangent2(double y, double x);
double exponential(double x);
// -inf at 0, NaN below.
double naturalLogarithm(double x);
// x raised to y; x > 0, or x = 0 with y > 0 (giving 0). Beyond that
// domain (x < 0, or x = 0 with y <= 0) the result is NaN; x^0 and 1^y are
// 1, +inf^y is +inf or 0, and an infinite y gives +inf or 0 as in C.
double power(double x, double y);

}  // namespace quelmaris::night
