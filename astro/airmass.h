// Air mass along the line of sight, and atmospheric transmissivity.
#pragma once

namespace quelmaris {

float airmass(float ELEV);
float transmissivity(float X, float k);

}  // namespace quelmaris
