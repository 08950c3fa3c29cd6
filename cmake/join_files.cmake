# Joins the parts of a browser script, in the order given, into one file.
#
#   cmake -DOUTPUT=skin-windows.js -DFORM=module|script -DEXPORT=mountSkin -DGLOBAL=SkinWindows
#         -DBASE=/path/to/parts -DPARTS=name1.js,name2.js -P join_files.cmake
#
# The parts share one scope. FORM=module: an ES module that exports EXPORT. FORM=script: a plain
# script (it also runs from a page opened from disk, where browsers load no module) that wraps the
# parts in a function and defines globalThis.GLOBAL = { EXPORT }. The output is only replaced when
# its text changes, so an unchanged part rebuilds nothing.
cmake_minimum_required(VERSION 3.25)

foreach(required OUTPUT FORM EXPORT BASE PARTS)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "join_files.cmake: ${required} is not set")
  endif()
endforeach()

get_filename_component(name "${OUTPUT}" NAME)
set(body "")
string(REPLACE "," ";" parts "${PARTS}")
foreach(part IN LISTS parts)
  file(READ "${BASE}/${part}" text)
  if(NOT text MATCHES "\n$")
    message(FATAL_ERROR "join_files.cmake: ${part} does not end with a line break")
  endif()
  string(APPEND body "\n// ==== ${part} ====\n\n${text}")
endforeach()

set(notice "// ${name}: joined at build time from the parts in browser/module/; edit those, not this file.\n")
if(FORM STREQUAL "module")
  set(text "${notice}${body}\nexport { ${EXPORT} };\n")
elseif(FORM STREQUAL "script")
  if(NOT DEFINED GLOBAL)
    message(FATAL_ERROR "join_files.cmake: a script needs GLOBAL")
  endif()
  set(text "${notice}\"use strict\";\n(() => {\n${body}\nglobalThis.${GLOBAL} = Object.freeze({ ${EXPORT} });\n})();\n")
else()
  message(FATAL_ERROR "join_files.cmake: FORM is module or script, not ${FORM}")
endif()

set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
