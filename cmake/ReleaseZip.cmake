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

file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
# The executables go in without their debugging symbols (most of their size); the builds
# keep theirs. Stripping leaves the export table, so the fast-GPU exports stay; it writes
# the current time into the PE header unless SOURCE_DATE_EPOCH gives one.
foreach(build vantrel.exe:I686:i686 vantrel-x64.exe:X86_64:x86_64)
  string(REPLACE ":" ";" build "${build}")
  list(GET build 0 name)
  list(GET build 1 variable)
  list(GET build 2 arch)
  find_program(strip_${arch} NAMES ${arch}-w64-mingw32-strip)
  if(NOT strip_${arch})
    message(FATAL_ERROR "no ${arch}-w64-mingw32-strip (Debian: apt-get install binutils-mingw-w64)")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${EPOCH} "${strip_${arch}}" --strip-all -o "${STAGE}/${name}" "${${variable}}"
                  RESULT_VARIABLE rc ERROR_VARIABLE error TIMEOUT 120)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${arch}-w64-mingw32-strip failed on ${${variable}} (${rc}): ${error}")
  endif()
endforeach()
file(COPY_FILE "${SCREENSHOT}" "${STAGE}/screenshot.png")
file(COPY_FILE "${NFO}" "${STAGE}/vantrel.nfo")
set(names screenshot.png vantrel-x64.exe vantrel.exe vantrel.nfo)
foreach(name IN LISTS names)
  file(CHMOD "${STAGE}/${name}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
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
