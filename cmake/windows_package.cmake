# The Windows program's install and archive (included from CMakeLists.txt):
#
#   cmake --build build-windows --target package    (or cpack in build-windows)
#
# gives quelmaris-VERSION-win64.zip holding one folder with quelmaris.exe,
# quelmaris-night.exe, README.txt (README.md), WINDOWS.txt (doc/windows.md,
# the Windows notes), OPENNGC.txt (the deep-sky table's source and licence),
# and quelmaris.txt and quelmaris-night.txt, the manuals
# formatted as plain text. The texts have CRLF line ends, as every Windows
# editor shows them.
find_program(GROFF_EXECUTABLE groff REQUIRED)

set(quelmaris_manual_texts)
foreach(page quelmaris quelmaris-night)
  set(text ${CMAKE_CURRENT_BINARY_DIR}/${page}.txt)
  add_custom_command(OUTPUT ${text}
    COMMAND ${CMAKE_COMMAND} -DGROFF=${GROFF_EXECUTABLE} -DINPUT=${CMAKE_CURRENT_SOURCE_DIR}/doc/${page}.1
            -DOUTPUT=${text} -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/windows_text.cmake
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/doc/${page}.1 ${CMAKE_CURRENT_SOURCE_DIR}/cmake/windows_text.cmake
    COMMENT "Formatting the manual ${page}.1 as plain text"
    VERBATIM)
  list(APPEND quelmaris_manual_texts ${text})
endforeach()
set(quelmaris_plain_texts)
foreach(pair README.md:README.txt doc/windows.md:WINDOWS.txt night/catalogues/OPENNGC-LICENSE:OPENNGC.txt)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 source)
  list(GET pair 1 name)
  set(text ${CMAKE_CURRENT_BINARY_DIR}/${name})
  add_custom_command(OUTPUT ${text}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_CURRENT_SOURCE_DIR}/${source} -DOUTPUT=${text}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/windows_text.cmake
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${source} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/windows_text.cmake
    COMMENT "Copying ${source} as ${name} with CRLF line ends"
    VERBATIM)
  list(APPEND quelmaris_plain_texts ${text})
endforeach()
add_custom_target(quelmaris_texts ALL DEPENDS ${quelmaris_manual_texts} ${quelmaris_plain_texts})
add_dependencies(quelmaris quelmaris_texts)

install(TARGETS quelmaris quelmaris-night RUNTIME DESTINATION .)
install(FILES ${quelmaris_plain_texts} ${quelmaris_manual_texts} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME quelmaris)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The QUELMARIS developers")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_STRIP_FILES ON)
include(CPack)
