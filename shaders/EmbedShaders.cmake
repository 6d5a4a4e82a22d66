# Assembles the GLSL stages listed in MANIFEST from the pieces under SOURCE_DIR, writes
# each to STAGE_DIR and embeds all of them in GENERATED_DIR/ShaderSources.{h,cpp}.
# Runs at build time with cmake -P.
include(${MANIFEST})

file(READ ${SOURCE_DIR}/post/SharedLibrary.glsl library)

function(read_piece piece out)
  if(piece STREQUAL "")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  file(READ ${SOURCE_DIR}/${piece} text)
  set(${out} "// ---- ${piece}\n${text}" PARENT_SCOPE)
endfunction()

set(header "// Generated from shaders/*.glsl by EmbedShaders.cmake; do not edit.\n#pragma once\n\nnamespace vantrel::glsl {\n\n")
set(source "// Generated from shaders/*.glsl by EmbedShaders.cmake; do not edit.\n#include \"shaders/ShaderSources.h\"\n\nnamespace vantrel::glsl {\n\n")

foreach(stage IN LISTS STAGES)
  set(text "#version 430\n")
  if(${stage}_LIBRARY)
    read_piece("${${stage}_AFTER_VMIN}" after_vmin)
    read_piece("${${stage}_AFTER_CAPSULE}" after_capsule)
    set(shared "${library}")
    string(REPLACE "//@insert after-vmin\n" "${after_vmin}" shared "${shared}")
    string(REPLACE "//@insert after-capsule\n" "${after_capsule}" shared "${shared}")
    string(APPEND text "// ---- post/SharedLibrary.glsl\n${shared}")
  endif()
  string(REPLACE "|" ";" pieces "${${stage}_PIECES}")
  foreach(piece IN LISTS pieces)
    read_piece("${piece}" piece_text)
    string(APPEND text "${piece_text}")
  endforeach()
  if(text MATCHES "\\)glsl\"")
    message(FATAL_ERROR "${stage}: the text contains the raw-string delimiter )glsl\"")
  endif()

  file(WRITE ${STAGE_DIR}/${${stage}_FILE}.tmp "${text}")
  file(COPY_FILE ${STAGE_DIR}/${${stage}_FILE}.tmp ${STAGE_DIR}/${${stage}_FILE} ONLY_IF_DIFFERENT)
  file(REMOVE ${STAGE_DIR}/${${stage}_FILE}.tmp)

  string(APPEND header "// build/shaders/${${stage}_FILE}\nextern const char ${stage}[];\n")
  string(APPEND source "const char ${stage}[] = R\"glsl(${text})glsl\";\n\n")
endforeach()

string(APPEND header "\n}  // namespace vantrel::glsl\n")
string(APPEND source "}  // namespace vantrel::glsl\n")

foreach(name ShaderSources.h ShaderSources.cpp)
  if(name STREQUAL "ShaderSources.h")
    set(content "${header}")
  else()
    set(content "${source}")
  endif()
  file(WRITE ${GENERATED_DIR}/${name}.tmp "${content}")
  file(COPY_FILE ${GENERATED_DIR}/${name}.tmp ${GENERATED_DIR}/${name} ONLY_IF_DIFFERENT)
  file(REMOVE ${GENERATED_DIR}/${name}.tmp)
endforeach()
