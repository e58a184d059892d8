# The tests of the Windows build (included from tests/CMakeLists.txt when
# cross-compiling for Windows). Every test executable is a Windows program
# that ctest runs under wine (CMAKE_CROSSCOMPILING_EMULATOR, set by the
# toolchain file), one wine process an executable: wine takes about a second
# to start a program.
#
# - The platform-neutral unit suites, with GoogleTest built from source
#   (the extended type's without its comparison with MPFR).
# - windows_console_tests: the Windows console device on consoles of its own.
# - night_program: quelmaris-night.exe beside the Linux program named by
#   -DQUELMARIS_NATIVE_NIGHT=PATH (tests/windows/night_program_test), which
#   scripts/check passes.
# - wine_sessions: quelmaris.exe in a pseudo-terminal, driven by a Linux test
#   program (tests/e2e/wine/) from the native build, named by
#   -DQUELMARIS_WINE_SESSION_TESTS=PATH; scripts/check passes it.
set(QUELMARIS_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, built with the cross compiler")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${QUELMARIS_GOOGLETEST_SOURCE} googletest EXCLUDE_FROM_ALL)

set(wine_test_timeout 600)
add_library(quelmaris_test_support STATIC support/memory_console.cpp)
target_include_directories(quelmaris_test_support PUBLIC support)
target_link_libraries(quelmaris_test_support PUBLIC quelmaris_console gtest)

# The suites of tests/CMakeLists.txt, each with its libraries; the night
# planner's with its zone data built in (tests/unit/night/zones/embedded_zones_test.cpp).
set(night_libraries quelmaris_night_zones)
foreach(subsystem extended console astro dialogue devices night)
  file(GLOB_RECURSE unit_sources CONFIGURE_DEPENDS unit/${subsystem}/*.cpp)
  # The POSIX terminal's own tests need a POSIX system, and its VT
  # encoder's test libvterm, which is not built for Windows; the correctly
  # rounded functions are compared with MPFR, which is not built for Windows
  # either.
  list(FILTER unit_sources EXCLUDE REGEX "/(posix_terminal|vt_encoder|correctly_rounded)_test\\.cpp$")
  if(NOT unit_sources)
    continue()
  endif()
  add_executable(${subsystem}_tests ${unit_sources})
  quelmaris_unity_tests(${subsystem}_tests)
  target_link_libraries(${subsystem}_tests PRIVATE ${${subsystem}_libraries} quelmaris_test_support gtest gtest_main)
  target_include_directories(${subsystem}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/unit)
  add_test(NAME ${subsystem}_tests COMMAND ${subsystem}_tests)
  set_tests_properties(${subsystem}_tests PROPERTIES TIMEOUT ${wine_test_timeout} LABELS unit)
endforeach()

# The device needs a console: wine gives a program one on a terminal, so
# it runs in a pseudo-terminal of its own.
add_executable(windows_console_tests windows/windows_console_test.cpp)
target_link_libraries(windows_console_tests PRIVATE quelmaris_device gtest)
if(CMAKE_CROSSCOMPILING_EMULATOR)
  add_test(NAME windows_console_tests COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/in_pseudo_terminal
    ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:windows_console_tests>)
else()
  add_test(NAME windows_console_tests COMMAND windows_console_tests)
endif()
set_tests_properties(windows_console_tests PROPERTIES TIMEOUT ${wine_test_timeout} LABELS unit)

# The program with working storage that cannot be had: every allocation of
# 10000 bytes or more fails, as on a machine out of memory.
add_executable(quelmaris_without_storage ${PROJECT_SOURCE_DIR}/entry/windows_main.cpp
  windows/fail_large_allocations.cpp)
target_link_libraries(quelmaris_without_storage PRIVATE quelmaris_dialogue quelmaris_device)

# Starts a program on the same console with another code page.
add_executable(with_code_page windows/with_code_page.cpp)

set(QUELMARIS_WINE_SESSION_TESTS "" CACHE FILEPATH "The native wine_session_tests program (tests/e2e/wine/)")
if(QUELMARIS_WINE_SESSION_TESTS)
  add_test(NAME wine_sessions COMMAND ${QUELMARIS_WINE_SESSION_TESTS})
  set_tests_properties(wine_sessions PROPERTIES TIMEOUT ${wine_test_timeout} LABELS e2e
    ENVIRONMENT "QUELMARIS_WINDOWS_BUILD=${PROJECT_BINARY_DIR}")
endif()

# quelmaris-night.exe against the Linux program: the same bytes from the
# zone data built in and from the system's zone folder, arguments and file
# names in UTF-8, no CR added.
set(QUELMARIS_NATIVE_NIGHT "" CACHE FILEPATH "The native quelmaris-night of the release build")
if(QUELMARIS_NATIVE_NIGHT AND CMAKE_CROSSCOMPILING_EMULATOR)
  add_test(NAME night_program COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/night_program_test
    ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:quelmaris-night> ${QUELMARIS_NATIVE_NIGHT}
    ${QUELMARIS_WINDOWS_ZONES_XML})
  set_tests_properties(night_program PROPERTIES TIMEOUT ${wine_test_timeout} LABELS e2e)
endif()
