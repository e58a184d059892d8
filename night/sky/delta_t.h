// The planner's time scales. Instants are seconds of UTC since 1970 and UT1
// is taken equal to UTC; Terrestrial Time is UT1 + Delta T, Delta T from the
// polynomial expressions of Espenak & Meeus (2006) published on NASA's
// eclipse web site ("Polynomial expressions for Delta T"), valid from -1999
// to 3000 in pieces, of which the planner uses those of 1900 to 2150 (its
// dates are 1900 to 2100).
#pragma once

namespace quelmaris::night {

// J2000.0, 2000-01-01T12:00, as an instant.
inline constexpr double j2000Instant = 946728000.0;

// Delta T = TT - UT1 in seconds at a decimal year (1900..2150).
double deltaT(double year);

// The decimal year of an instant (2000.0 at 2000-01-01T00:00Z).
double decimalYear(double instant);
// Days of UT1 from J2000.0 (2000-01-01T12:00 UT1).
double daysUt1FromJ2000(double instant);
// Julian centuries of TT from J2000.0.
double centuriesTtFromJ2000(double instant);

}  // namespace quelmaris::night
