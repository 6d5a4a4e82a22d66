# The Windows archive, the same bytes from the same files: names in a fixed (sorted) order,
# every file time EPOCH (in UTC: zip stores local time), mode 0644, no extra attributes.
#   cmake -DI686=... -DX86_64=... -DNFO=... -DSCREENSHOT=... -DEPOCH=... -DSTAGE=... -DOUT=...
#         -P ReleaseZip.cmake
foreach(argument I686 X86_64 NFO SCREENSHOT EPOCH STAGE OUT)
  if(NOT DEFINED ${argument})
    message(FATAL_ERROR "ReleaseZip.cmake needs -D${argument}=...")
  endif()
endforeach()

# An executable's machine from its PE header: the "PE\0\0" signature at the offset stored
# at 0x3c, then the machine (little-endian): 014c for i386, 8664 for x86-64.
function(pe_machine file result)
  file(READ "${file}" offset_hex OFFSET 60 LIMIT 4 HEX)
  string(REGEX REPLACE "^(..)(..)(..)(..)$" "\\4\\3\\2\\1" offset_hex "${offset_hex}")
  math(EXPR offset "0x${offset_hex}")
  file(READ "${file}" header OFFSET ${offset} LIMIT 6 HEX)
  if(header MATCHES "^50450000(..)(..)$")
    set(${result} "${CMAKE_MATCH_2}${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${result} "none" PARENT_SCOPE)
  endif()
endfunction()

foreach(build I686:014c:i686 X86_64:8664:x86_64)
  string(REPLACE ":" ";" build "${build}")
  list(GET build 0 variable)
  list(GET build 1 machine)
  list(GET build 2 arch)
  if(NOT EXISTS "${${variable}}")
    message(FATAL_ERROR "No ${${variable}}: make the ${arch} Windows build first (README, \"Windows cross "
                        "build\"; its folder is VANTREL_WIN_${variable}_DIR)")
  endif()
  pe_machine("${${variable}}" found)
  if(NOT found STREQUAL machine)
    message(FATAL_ERROR "${${variable}} is not a Windows executable for ${arch} (PE machine ${found}, not ${machine})")
  endif()
endforeach()
if(NOT EXISTS "${SCREENSHOT}" OR NOT EXISTS "${NFO}")
  message(FATAL_ERROR "missing ${SCREENSHOT} or ${NFO}")
endif()

# Archive name -> file.
set(entries
  "screenshot.png=${SCREENSHOT}"
  "vantrel-x64.exe=${X86_64}"
  "vantrel.exe=${I686}"
  "vantrel.nfo=${NFO}")
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
set(names "")
foreach(entry IN LISTS entries)
  string(REGEX MATCH "^([^=]+)=(.*)$" _ "${entry}")
  file(COPY_FILE "${CMAKE_MATCH_2}" "${STAGE}/${CMAKE_MATCH_1}")
  file(CHMOD "${STAGE}/${CMAKE_MATCH_1}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  list(APPEND names "${CMAKE_MATCH_1}")
endforeach()
list(SORT names)
execute_process(COMMAND touch -d "@${EPOCH}" ${names} WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "touch failed (${rc})")
endif()

# zip adds to an archive that exists, so it writes a new one beside it.
get_filename_component(out_dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
set(partial "${OUT}.partial.zip")
file(REMOVE "${partial}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC zip -X -D -q -9 "${partial}" ${names}
                WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE rc ERROR_VARIABLE error TIMEOUT 300)
if(NOT rc EQUAL 0)
  file(REMOVE "${partial}")
  message(FATAL_ERROR "zip failed (${rc}): ${error} (Debian: apt-get install zip)")
endif()
file(RENAME "${partial}" "${OUT}")
file(SHA256 "${OUT}" digest)
message(STATUS "Wrote ${OUT} (sha256 ${digest})")
