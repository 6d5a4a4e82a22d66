# What a viewer downloads: the installed layout and its Debian package (`deb`), the Windows
# archive (`windows-zip`), both at once (`release`), and a short trailer (`trailer`).
# Everything lands in VANTREL_DIST_DIR (dist/ in the source tree, git-ignored).
include(GNUInstallDirs)

set(VANTREL_VERSION "1.0.0")
# The archive's and the package's file times: fixed, so a build gives the same bytes.
set(VANTREL_RELEASE_EPOCH 1797163200)  # 2026-12-13 12:00 UTC

# The archive and the package are made by and for the Linux build machine.
if(CMAKE_CROSSCOMPILING OR NOT VANTREL_PLATFORM_LINUX)
  return()
endif()

set(VANTREL_DIST_DIR "${PROJECT_SOURCE_DIR}/dist" CACHE PATH "Where the release targets write the archive and the package")
set(VANTREL_WIN_I686_DIR "${PROJECT_SOURCE_DIR}/build-win-i686" CACHE PATH
    "Build folder of the i686 Windows cross build (its vantrel.exe is the product)")
set(VANTREL_WIN_X86_64_DIR "${PROJECT_SOURCE_DIR}/build-win-x86_64" CACHE PATH
    "Build folder of the x86_64 Windows cross build")
set(VANTREL_SCREENSHOT_BEAT "123" CACHE STRING "Beat of the archive's screenshot at 1920x810 (a whole number)")
option(VANTREL_RELEASE_TRAILER "The release target also renders the trailer (long on a software renderer)" OFF)
set(VANTREL_TRAILER_FROM "160" CACHE STRING "First beat of the trailer")
set(VANTREL_TRAILER_TO "176" CACHE STRING "Beat the trailer ends at")

# --- Installed layout (FHS): /usr/bin, /usr/share/vantrel, /usr/share/doc/vantrel -----------
set(vantrel_programs vantrel vantrel-capture vantrel-song vantrel-project)
# The director, in builds that make it.
if(TARGET vantrel-director)
  list(APPEND vantrel_programs vantrel-director)
endif()
# GNUInstallDirs' DOCDIR is named after the CMake project ("Vantrel"); the package's is lower case.
set(vantrel_docdir ${CMAKE_INSTALL_DATADIR}/doc/vantrel)
install(TARGETS ${vantrel_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${vantrel_docdir})

# The bank travels with the licence of the SoundFont it is made from. Debian keeps that in
# the SoundFont package's copyright file; without it the package ships no bank.
if(NOT DEFINED VANTREL_GM_SOUNDFONT_COPYRIGHT AND VANTREL_GM_SOUNDFONT AND EXISTS "${VANTREL_GM_SOUNDFONT}")
  set(vantrel_font_copyright "")
  execute_process(COMMAND dpkg-query -S "${VANTREL_GM_SOUNDFONT}" OUTPUT_VARIABLE vantrel_font_owner
                  RESULT_VARIABLE vantrel_font_query ERROR_QUIET TIMEOUT 30)
  if(vantrel_font_query EQUAL 0 AND vantrel_font_owner MATCHES "^([^:,]+)[:,]")
    set(vantrel_font_copyright "/usr/share/doc/${CMAKE_MATCH_1}/copyright")
  endif()
  set(VANTREL_GM_SOUNDFONT_COPYRIGHT "${vantrel_font_copyright}" CACHE FILEPATH
      "Licence of VANTREL_GM_SOUNDFONT, shipped with the gm.dls made from it")
endif()
set(vantrel_copyright ${CMAKE_BINARY_DIR}/release/copyright)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/docs/copyright)
if(TARGET gm-dls AND EXISTS "${VANTREL_GM_SOUNDFONT_COPYRIGHT}")
  install(FILES ${CMAKE_BINARY_DIR}/gm.dls DESTINATION ${CMAKE_INSTALL_DATADIR}/vantrel)
  file(READ "${VANTREL_GM_SOUNDFONT_COPYRIGHT}" vantrel_font_licence)
  file(READ ${PROJECT_SOURCE_DIR}/docs/copyright vantrel_own_copyright)
  # Written as it stands: the licence text is not a template.
  file(WRITE ${vantrel_copyright}
"${vantrel_own_copyright}
Files: usr/share/vantrel/gm.dls
Comment: Converted at build time by `vantrel-song make-dls` from
 ${VANTREL_GM_SOUNDFONT}. The SoundFont's copyright file
 (${VANTREL_GM_SOUNDFONT_COPYRIGHT}) follows unchanged; its terms are the bank's.

-------------------------------------------------------------------------------
${vantrel_font_licence}")
elseif(TARGET gm-dls)
  message(WARNING "No licence found for ${VANTREL_GM_SOUNDFONT} (VANTREL_GM_SOUNDFONT_COPYRIGHT): "
                  "the package ships no gm.dls")
  configure_file(${PROJECT_SOURCE_DIR}/docs/copyright ${vantrel_copyright} COPYONLY)
else()
  configure_file(${PROJECT_SOURCE_DIR}/docs/copyright ${vantrel_copyright} COPYONLY)
endif()
install(FILES ${vantrel_copyright} DESTINATION ${vantrel_docdir})

# --- Debian package: cmake --build build --target deb -> dist/vantrel_<version>_amd64.deb ---
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VERSION ${VANTREL_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vantrel developers")
set(CPACK_PACKAGE_CONTACT "The Vantrel developers <vantrel@invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time audiovisual production of wooden scenes, and its tools")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
vantrel opens a full-screen OpenGL 4.3 window, synthesizes its music in
software and plays 273 beats (2:20 at 117 BPM) of ray-marched wooden scenes
with post-processing and captions. vantrel-capture renders it offline to PNG
frames or to video (with ffmpeg), vantrel-song and vantrel-project compile its
song and project sources. The General MIDI bank of its sample players is
included.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps names the libraries' packages (SDL2, FreeType, fontconfig, GLVND's GL and
# EGL, zlib); SDL opens libGL.so.1 (GLX) at run time, the captions need a serif font and
# the headless capture Mesa's drivers.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ffmpeg, libgl1-mesa-dri")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_OUTPUT_FILE_PREFIX ${VANTREL_DIST_DIR})
include(CPack)

set(vantrel_packaged ${vantrel_programs})
if(TARGET gm-dls)
  list(APPEND vantrel_packaged gm-dls)
endif()
add_custom_target(deb
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${VANTREL_RELEASE_EPOCH}
          ${CMAKE_CPACK_COMMAND} --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
  COMMENT "Packaging ${VANTREL_DIST_DIR}/vantrel_${VANTREL_VERSION}_amd64.deb"
  VERBATIM)
add_dependencies(deb ${vantrel_packaged})

# --- Windows archive: cmake --build build --target windows-zip -> dist/vantrel-windows.zip --
set(vantrel_screenshot ${CMAKE_BINARY_DIR}/release/screenshot.png)
add_custom_command(OUTPUT ${vantrel_screenshot}
  COMMAND ${CMAKE_COMMAND} -DCAPTURE=$<TARGET_FILE:vantrel-capture> -DBEAT=${VANTREL_SCREENSHOT_BEAT}
          -DOUT=${vantrel_screenshot} -P ${PROJECT_SOURCE_DIR}/cmake/ReleaseScreenshot.cmake
  DEPENDS vantrel-capture ${PROJECT_SOURCE_DIR}/cmake/ReleaseScreenshot.cmake
  COMMENT "Rendering the archive's screenshot at beat ${VANTREL_SCREENSHOT_BEAT}, 1920x810"
  VERBATIM)
set(vantrel_nfo ${CMAKE_BINARY_DIR}/release/vantrel.nfo)
configure_file(${PROJECT_SOURCE_DIR}/docs/vantrel.nfo ${vantrel_nfo} @ONLY NEWLINE_STYLE CRLF)
add_custom_target(windows-zip
  COMMAND ${CMAKE_COMMAND} -DI686=${VANTREL_WIN_I686_DIR}/vantrel.exe -DX86_64=${VANTREL_WIN_X86_64_DIR}/vantrel.exe
          -DNFO=${vantrel_nfo} -DSCREENSHOT=${vantrel_screenshot} -DEPOCH=${VANTREL_RELEASE_EPOCH}
          -DSTAGE=${CMAKE_BINARY_DIR}/release/windows -DOUT=${VANTREL_DIST_DIR}/vantrel-windows.zip
          -P ${PROJECT_SOURCE_DIR}/cmake/ReleaseZip.cmake
  DEPENDS ${vantrel_screenshot}
  COMMENT "Writing ${VANTREL_DIST_DIR}/vantrel-windows.zip"
  VERBATIM)

# --- Trailer: cmake --build build --target trailer -> dist/vantrel-trailer.mp4 -------------
set(vantrel_trailer ${VANTREL_DIST_DIR}/vantrel-trailer.mp4)
add_custom_command(OUTPUT ${vantrel_trailer}
  COMMAND vantrel-capture --size 1280x540 --fps 60 --from ${VANTREL_TRAILER_FROM} --to ${VANTREL_TRAILER_TO}
          --out ${vantrel_trailer}
  DEPENDS vantrel-capture
  COMMENT "Rendering the trailer: beats ${VANTREL_TRAILER_FROM} to ${VANTREL_TRAILER_TO} at 1280x540, 60 frames/s"
  VERBATIM)
add_custom_target(trailer DEPENDS ${vantrel_trailer})

add_custom_target(release)
add_dependencies(release windows-zip deb)
if(VANTREL_RELEASE_TRAILER)
  add_dependencies(release trailer)
endif()

# The info file is read in an 80-column viewer: plain ASCII, no line wider than 80.
if(VANTREL_TESTS)
  add_test(NAME ReleaseInfoFileFitsEightyColumns
    COMMAND ${CMAKE_COMMAND} -DNFO=${vantrel_nfo} -P ${PROJECT_SOURCE_DIR}/cmake/ReleaseNfoCheck.cmake)
endif()
