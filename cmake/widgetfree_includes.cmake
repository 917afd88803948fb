# Run by the build before a widget-free library compiles (see tavo_widget_free): follows every include of
# the library's sources that names a header of ours and stops the build when one lies in a folder that no
# library of the link list owns. Such a header compiles, but its code would reach the library only through
# the program's link, so a call into the windows' layers would pass unseen until some other target links.
# CONFIG names a file that sets TARGET, SRC_ROOT, ALLOWED (folders relative to SRC_ROOT) and SOURCES;
# STAMP and DEPFILE are written only when every include is allowed.
cmake_minimum_required(VERSION 3.25)
include(${CONFIG})

set(pending ${SOURCES})
set(seen)
set(errors)
while(pending)
  list(POP_FRONT pending file)
  if(file IN_LIST seen OR NOT EXISTS ${file})
    continue()
  endif()
  list(APPEND seen ${file})
  get_filename_component(file_dir ${file} DIRECTORY)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"].*$" "\\1;\\2" parts "${line}")
    list(GET parts 0 bracket)
    list(GET parts 1 name)
    # A quoted name is looked up beside the including file first, as the compiler does.
    set(found)
    if(bracket STREQUAL "\"" AND EXISTS ${file_dir}/${name})
      set(found ${file_dir}/${name})
    elseif(EXISTS ${SRC_ROOT}/${name})
      set(found ${SRC_ROOT}/${name})
    endif()
    if(NOT found)
      continue() # Qt, the system or a generated header
    endif()
    cmake_path(NORMAL_PATH found)
    cmake_path(IS_PREFIX SRC_ROOT ${found} NORMALIZE ours)
    if(ours)
      cmake_path(RELATIVE_PATH found BASE_DIRECTORY ${SRC_ROOT} OUTPUT_VARIABLE relative)
      cmake_path(GET relative PARENT_PATH folder)
      if(NOT folder IN_LIST ALLOWED)
        list(APPEND errors "  ${TARGET}: ${file} includes ${relative}")
        continue()
      endif()
    endif()
    list(APPEND pending ${found})
  endforeach()
endwhile()

if(errors)
  list(JOIN errors "\n" errors)
  list(JOIN ALLOWED ", " allowed)
  message(FATAL_ERROR "a widget-free library includes a header outside its link list:\n${errors}\n"
                      "It may include the headers of: ${allowed}. Link the library that owns the header, "
                      "or pass what it needs in a callback.")
endif()

set(deps)
foreach(file IN LISTS seen)
  string(REPLACE " " "\\ " file "${file}")
  string(APPEND deps " \\\n  ${file}")
endforeach()
file(WRITE ${DEPFILE} "${STAMP}:${deps}\n")
file(TOUCH ${STAMP})
