# The zone database compiled at build time (included from CMakeLists.txt):
#
# - <build>/zoneinfo: zic -b slim of tzdata.zi (Debian's package tzdata
#   ships the database's source in that one file; zic is in libc-bin), with
#   tzdata.zi itself beside the zones for their names and version. Every
#   build can make it (target quelmaris_zoneinfo); the tests that compare
#   builds byte for byte point TZDIR at it, so that all read the same zones.
# - quelmaris_night_zones, in the builds that have no zone directory of their
#   own (Windows, WebAssembly): that folder compiled in as a table
#   (night/zones/embedded_zones.h, written by night/zones/generate_embedded_zones.py),
#   and on Windows the table of Windows zone names (night/zones/windows_zones.h,
#   written by night/zones/generate_windows_zones.py from the Unicode CLDR's
#   windowsZones.xml, package unicode-cldr-core).
set(QUELMARIS_TZDATA_SOURCE /usr/share/zoneinfo/tzdata.zi CACHE FILEPATH
  "The zone database's source in one file, compiled by zic for the builds' own zone data")
set(QUELMARIS_WINDOWS_ZONES_XML /usr/share/unicode/cldr/common/supplemental/windowsZones.xml CACHE FILEPATH
  "CLDR's table of Windows zone names (package unicode-cldr-core)")
# Programs of the build machine, whatever the target.
find_program(QUELMARIS_ZIC zic HINTS /usr/sbin /sbin NO_CMAKE_FIND_ROOT_PATH)
find_program(QUELMARIS_PYTHON python3 HINTS /usr/bin NO_CMAKE_FIND_ROOT_PATH)

set(quelmaris_embeds_zones OFF)
if(WIN32 OR EMSCRIPTEN)
  set(quelmaris_embeds_zones ON)
endif()

set(QUELMARIS_ZONEINFO ${PROJECT_BINARY_DIR}/zoneinfo)
set(quelmaris_zoneinfo_stamp ${PROJECT_BINARY_DIR}/zoneinfo.stamp)
if(QUELMARIS_ZIC AND EXISTS ${QUELMARIS_TZDATA_SOURCE})
  add_custom_command(OUTPUT ${quelmaris_zoneinfo_stamp}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${QUELMARIS_ZONEINFO}
    COMMAND ${QUELMARIS_ZIC} -b slim -d ${QUELMARIS_ZONEINFO} ${QUELMARIS_TZDATA_SOURCE}
    COMMAND ${CMAKE_COMMAND} -E copy ${QUELMARIS_TZDATA_SOURCE} ${QUELMARIS_ZONEINFO}/tzdata.zi
    COMMAND ${CMAKE_COMMAND} -E touch ${quelmaris_zoneinfo_stamp}
    DEPENDS ${QUELMARIS_TZDATA_SOURCE}
    COMMENT "Compiling the zone database (zic -b slim) into zoneinfo/"
    VERBATIM)
  if(quelmaris_embeds_zones)
    add_custom_target(quelmaris_zoneinfo ALL DEPENDS ${quelmaris_zoneinfo_stamp})
  else()
    add_custom_target(quelmaris_zoneinfo DEPENDS ${quelmaris_zoneinfo_stamp})
  endif()
elseif(quelmaris_embeds_zones)
  message(FATAL_ERROR "This build compiles the zone database in: it needs zic (package libc-bin) "
    "and ${QUELMARIS_TZDATA_SOURCE} (package tzdata); set QUELMARIS_TZDATA_SOURCE to another tzdata.zi.")
endif()

if(quelmaris_embeds_zones)
  if(NOT QUELMARIS_PYTHON)
    message(FATAL_ERROR "This build compiles the zone database in: it needs python3 for its generators.")
  endif()
  set(generated ${PROJECT_BINARY_DIR}/generated/night/zones)
  file(MAKE_DIRECTORY ${generated})
  add_custom_command(OUTPUT ${generated}/embedded_zone_data.cpp
    COMMAND ${QUELMARIS_PYTHON} ${PROJECT_SOURCE_DIR}/night/zones/generate_embedded_zones.py
            ${QUELMARIS_TZDATA_SOURCE} ${QUELMARIS_ZONEINFO} ${generated}/embedded_zone_data.cpp
    DEPENDS ${quelmaris_zoneinfo_stamp} ${PROJECT_SOURCE_DIR}/night/zones/generate_embedded_zones.py
    COMMENT "Writing the zone database as C++"
    VERBATIM)
  set(zone_sources ${generated}/embedded_zone_data.cpp)
  if(WIN32)
    if(NOT EXISTS ${QUELMARIS_WINDOWS_ZONES_XML})
      message(FATAL_ERROR "The Windows build needs CLDR's ${QUELMARIS_WINDOWS_ZONES_XML} "
        "(package unicode-cldr-core), or QUELMARIS_WINDOWS_ZONES_XML set to another copy.")
    endif()
    add_custom_command(OUTPUT ${generated}/windows_zone_names.cpp
      COMMAND ${QUELMARIS_PYTHON} ${PROJECT_SOURCE_DIR}/night/zones/generate_windows_zones.py
              ${QUELMARIS_WINDOWS_ZONES_XML} ${generated}/windows_zone_names.cpp
      DEPENDS ${QUELMARIS_WINDOWS_ZONES_XML} ${PROJECT_SOURCE_DIR}/night/zones/generate_windows_zones.py
      COMMENT "Writing CLDR's Windows zone names as C++"
      VERBATIM)
    list(APPEND zone_sources ${generated}/windows_zone_names.cpp ${PROJECT_SOURCE_DIR}/night/zones/windows_zones.cpp)
  endif()
  add_library(quelmaris_night_zones STATIC ${zone_sources})
  target_link_libraries(quelmaris_night_zones PUBLIC quelmaris_night)
  target_compile_definitions(quelmaris_night_zones PUBLIC QUELMARIS_EMBEDDED_ZONES)
endif()
