// The time-zone catalogue and the menus that choose a site's UT offset.
#pragma once

#include "console/console.h"

namespace quelmaris {

inline constexpr int timeZoneEntries = 27;
// Hours added to a local clock time to obtain UT, for entry 1 to 27.
float timeZoneOffset(int entry);

// Shows the region menu and one submenu and returns the chosen entry's UT
// offset in hours.
float chooseTimeZone(Console& console);

}  // namespace quelmaris
