# The folders' order, which includes and library links follow (cmake -DSOURCE_DIR=... -P CheckLayers.cmake):
#
#   platform < model < store < charts, driverlink < monitor < shell < instrdialogs < windows, runcore < dialogs
#     < <app>/panel < <app>/run < <app> (its window) for radiated, conducted, automotive < apps
#
# A source may include headers of its own folder and of folders below it, never of a folder above it
# or beside it (charts and driverlink do not include each other, nor windows and runcore; a run never
# includes its window, a panel routine never its run); a library may link only libraries of its own
# folder or of folders below, in CMakeLists.txt and in the *.cmake files a folder includes alike. An
# application never reaches into another one: its window, run and panel use only their own
# application's folders. Every include form counts ("..." and <...>). Tests, benchmarks
# and test tools may use anything. A new top-level folder gets its place in the table below; a
# sub-folder may have a place of its own (an application's run/ sits below the application's window);
# a file belongs to the longest folder of the table its path begins with. cmake/CheckLayersTest.cmake
# feeds this check trees with holes and sees each refused.

set(LAYER_RANKS
  platform=0
  model=10
  store=20
  charts=30
  driverlink=30
  gendriver=30
  scpidrivers=30
  monitor=35
  shell=40
  instrdialogs=45
  windows=46
  runcore=46
  dialogs=50
  radiated/panel=56
  conducted/panel=56
  automotive/panel=56
  radiated/run=58
  conducted/run=58
  automotive/run=58
  radiated=60
  conducted=60
  automotive=60
  apps=70
  testbench=80)

# The applications, each closed to the others.
set(APP_FOLDERS radiated conducted automotive)

# Folders that are not part of the program's layers.
set(FREE_FOLDERS tests bench cmake scripts icons build)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers: give -DSOURCE_DIR=<the source root>")
endif()

foreach(entry ${LAYER_RANKS})
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 folder)
  list(GET pair 1 rank)
  set(RANK_${folder} ${rank})
  list(APPEND LAYER_FOLDERS ${folder})
  if(NOT folder MATCHES "/")
    list(APPEND TOP_FOLDERS ${folder})
  endif()
endforeach()

# The folder of the table a path (relative to the source root) belongs to: the longest one it begins
# with; "" for none.
function(layer_of relative out)
  set(best "")
  foreach(folder ${LAYER_FOLDERS})
    string(LENGTH "${folder}" length)
    string(LENGTH "${best}" best_length)
    if(relative MATCHES "^${folder}/" AND length GREATER best_length)
      set(best ${folder})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# The application a folder of the table belongs to ("" for a shared folder).
function(app_of folder out)
  string(REGEX REPLACE "/.*" "" top "${folder}")
  list(FIND APP_FOLDERS "${top}" found)
  if(found EQUAL -1)
    set(${out} "" PARENT_SCOPE)
  else()
    set(${out} "${top}" PARENT_SCOPE)
  endif()
endfunction()

# True when `folder` may use `target`: a folder below it, and not another application's.
function(may_use folder target out)
  app_of(${folder} from)
  app_of(${target} to)
  if(from AND to AND NOT from STREQUAL to)
    set(${out} FALSE PARENT_SCOPE)
  elseif(RANK_${target} LESS RANK_${folder})
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

set(problems "")

# Every top-level folder with code has its place.
file(GLOB top LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
foreach(folder ${top})
  if(IS_DIRECTORY ${SOURCE_DIR}/${folder} AND NOT folder MATCHES "^\\." AND NOT folder MATCHES "^build")
    list(FIND FREE_FOLDERS ${folder} free)
    if(free EQUAL -1 AND NOT DEFINED RANK_${folder})
      file(GLOB_RECURSE code ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
      if(code)
        list(APPEND problems "folder ${folder}/ has no place in the layer table of cmake/CheckLayers.cmake")
      endif()
    endif()
  endif()
endforeach()

# A file is checked unless it belongs to a test, a benchmark or a test tool's own tests.
function(is_checked relative out)
  if(relative MATCHES "(^|/)tests/" OR relative MATCHES "(^|/)fuzz/")
    set(${out} FALSE PARENT_SCOPE)
  else()
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

# ---- includes
foreach(top_folder ${TOP_FOLDERS})
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${top_folder})
    continue()
  endif()
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${top_folder}/*.h ${SOURCE_DIR}/${top_folder}/*.cpp)
  foreach(source ${sources})
    is_checked(${source} checked)
    if(NOT checked)
      continue()
    endif()
    layer_of(${source} folder)
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][A-Za-z0-9_]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" included "${line}")
      layer_of(${included} target)
      if(target STREQUAL folder)
        continue()
      endif()
      if(target STREQUAL "")
        continue()  # a folder beside the source ("printers.h"-style relative paths do not match)
      endif()
      may_use(${folder} ${target} allowed)
      if(NOT allowed)
        string(STRIP "${line}" shown)
        list(APPEND problems "${source}: ${shown} runs upward or sideways (${folder} may use only folders below it, of its own application)")
      endif()
    endforeach()
  endforeach()
endforeach()

# ---- library links: every tarvo_ library a folder's CMakeLists.txt or *.cmake names lies in that folder
# or below
set(ALL_TARGETS "")
foreach(top_folder ${TOP_FOLDERS})
  file(GLOB_RECURSE lists RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${top_folder}/CMakeLists.txt
       ${SOURCE_DIR}/${top_folder}/*.cmake)
  foreach(list_file ${lists})
    layer_of(${list_file} folder)
    file(READ ${SOURCE_DIR}/${list_file} text)
    string(REGEX MATCHALL "tarvo_library\\([ \t\r\n]*[A-Za-z0-9_]+" defined "${text}")
    foreach(d ${defined})
      string(REGEX REPLACE "tarvo_library\\([ \t\r\n]*" "" name "${d}")
      set(FOLDER_OF_${name} ${folder})
      list(APPEND ALL_TARGETS ${name})
    endforeach()
  endforeach()
endforeach()
foreach(top_folder ${TOP_FOLDERS})
  file(GLOB_RECURSE lists RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${top_folder}/CMakeLists.txt
       ${SOURCE_DIR}/${top_folder}/*.cmake)
  foreach(list_file ${lists})
    is_checked(${list_file} checked)
    if(NOT checked)
      continue()
    endif()
    layer_of(${list_file} folder)
    file(READ ${SOURCE_DIR}/${list_file} text)
    string(REGEX REPLACE "#[^\n]*" "" text "${text}")  # comments name folders freely
    string(REGEX MATCHALL "tarvo_[a-z0-9_]+" used "${text}")
    list(REMOVE_DUPLICATES used)
    foreach(name ${used})
      if(NOT DEFINED FOLDER_OF_${name})
        continue()
      endif()
      set(owner ${FOLDER_OF_${name}})
      may_use(${folder} ${owner} allowed)
      if(NOT owner STREQUAL folder AND NOT allowed)
        list(APPEND problems "${list_file}: links ${name} of ${owner}/, which is not below ${folder}/ in its application")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n  " shown)
  message(FATAL_ERROR "The layer order is broken:\n  ${shown}")
endif()
list(LENGTH ALL_TARGETS count)
message(STATUS "Layer order holds (${count} libraries).")
