# quelmaris-night as a program Node.js runs (included by the top-level
# CMakeLists.txt when configured with emcmake):
#
#   node quelmaris-night.js ARGS...
#
# The POSIX entry as it is: the arguments from Node's command line, standard
# output and error, the exit status, and the machine's own file system
# (NODERAWFS), so objects files and the zone folders are read where they
# are. The host's environment is copied in before main (night_node_pre.js),
# so TZDIR and TZ mean what they mean to the native program.
#
#   NODERAWFS           the machine's files, not an in-memory file system
#   EXIT_RUNTIME        main's status is the process's, and stdout is
#                       written out before Node exits
#   ALLOW_MEMORY_GROWTH a list of many objects needs more than the start
#   WASM_ASYNC_COMPILATION=0
#                       quelmaris-night.wasm read and compiled at once from
#                       beside the script: this emscripten loads it with
#                       fetch() wherever fetch exists, and Node's fetch takes
#                       no file path
add_executable(quelmaris-night-node entry/night_main.cpp)
target_link_libraries(quelmaris-night-node PRIVATE quelmaris_night)
set(quelmaris_night_node_pre ${CMAKE_CURRENT_SOURCE_DIR}/web/night_node_pre.js)
target_link_options(quelmaris-night-node PRIVATE
  -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
  -sALLOW_MEMORY_GROWTH=1 -sWASM_ASYNC_COMPILATION=0
  "SHELL:--pre-js ${quelmaris_night_node_pre}")
set_target_properties(quelmaris-night-node PROPERTIES
  OUTPUT_NAME quelmaris-night SUFFIX .js
  LINK_DEPENDS ${quelmaris_night_node_pre})
