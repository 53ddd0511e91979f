# Checks every include of the system against its library graph.
#
#   cmake -DSOURCE_DIR=<src> -DGRAPH=<file> -P check_layers.cmake
#
# GRAPH holds one line per library, "name:lower1,lower2,...", the libraries it
# links.  A source in src/<name>/ may include headers of its own folder and of
# the libraries it links, nothing else: an include that runs up the graph, or
# sideways to a library not linked, stops the build here with the file and
# line.  Every folder of src/ must be a library.
cmake_policy(SET CMP0057 NEW)
if(NOT SOURCE_DIR OR NOT GRAPH)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<src> -DGRAPH=<file> -P check_layers.cmake")
endif()

file(STRINGS ${GRAPH} lines)
set(layers "")
foreach(line ${lines})
  if(NOT line MATCHES "^([a-z_]+):([a-z_,]*)$")
    message(FATAL_ERROR "${GRAPH}: not a library line: ${line}")
  endif()
  set(name ${CMAKE_MATCH_1})
  string(REPLACE "," ";" links "${CMAKE_MATCH_2}")
  list(APPEND layers ${name})
  set(allowed_${name} ${name} ${links})
endforeach()

set(faults "")
file(GLOB folders LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
foreach(folder ${folders})
  if(IS_DIRECTORY ${SOURCE_DIR}/${folder} AND NOT folder IN_LIST layers)
    list(APPEND faults "src/${folder}/ is not a library of the graph")
  endif()
endforeach()

foreach(layer ${layers})
  file(GLOB_RECURSE files ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(path ${files})
    file(STRINGS ${path} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    file(RELATIVE_PATH shown ${SOURCE_DIR}/.. ${path})
    foreach(include ${includes})
      if(include MATCHES "\"([^\"/]+)/[^\"]*\"")
        set(target ${CMAKE_MATCH_1})
        if(NOT target IN_LIST allowed_${layer})
          string(STRIP "${include}" include)
          list(APPEND faults "${shown}: ${include}: ${layer} does not link ${target}")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes that run against the library graph (CMakeLists.txt):\n  ${text}")
endif()
