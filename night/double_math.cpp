// Placeholder until the planner's own functions land: the system's libm.
#include "night/double_math.h"

#include <cmath>

namespace quelmaris::night {

double sine(double x) { return std::sin(x); }
double cosine(double x) { return std::cos(x); }
double arcSine(double x) { return std::asin(x); }
double arcCosine(double x) { return std::acos(x); }
double arcTangent2(double y, double x) { return std::atan2(y, x); }
double exponential(double x) { return std::exp(x); }
double naturalLogarithm(double x) { return std::log(x); }
double power(double x, double y) { return std::pow(x, y); }

}  // namespace quelmaris::night
