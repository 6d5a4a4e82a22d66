# Assembles every stage that DESCRIPTION (Programs.txt) lists from the pieces under
# SOURCE_DIR, writes each to STAGE_DIR, embeds all of them in GENERATED_DIR/ShaderSources.{h,cpp}
# and writes the stage, uniform-slot and binding-unit tables, derived from the assembled
# GLSL, to GENERATED_DIR/ShaderTables.cpp. Runs at build time with cmake -P, so cross
# builds assemble without running anything they build.
#
# A stage is "#version 430", then (library stages) the shared library with the insertions
# after vmin and after the second fCapsule, then the pieces. Every piece gets a number n:
# 0 is the "#version" line, 1 the library (or the first piece), then each insertion and
# piece in order. A piece is headed by a comment naming it and "#line <n * 10000 + 1> <n>",
# so its lines count from n * 10000 + 1 in source string n; after an insertion the library
# goes on at its own number and line. Drivers that report the source-string number ("n:")
# and those that report 0 there (Mesa) both say which piece: n is the line / 10000, and the
# line in the piece the rest. Pieces stay below 10000 lines. The C++ shader-assembly library
# of the tools does exactly the same.
cmake_minimum_required(VERSION 3.25)
include(${SOURCE_DIR}/ShaderDescription.cmake)
vantrel_read_shader_description(${DESCRIPTION})

file(READ ${SOURCE_DIR}/${SHADER_LIBRARY} library)

function(read_piece piece out)
  if(NOT EXISTS ${SOURCE_DIR}/${piece})
    message(FATAL_ERROR "${DESCRIPTION}: no piece ${piece} under ${SOURCE_DIR}")
  endif()
  file(READ ${SOURCE_DIR}/${piece} text)
  string(REGEX REPLACE "[^\n]" "" newlines "${text}")
  string(LENGTH "${newlines}" lines)
  if(lines GREATER_EQUAL 9999)
    message(FATAL_ERROR "${piece}: ${lines} lines; a piece stays below 10000 lines for its #line numbers")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# "#line <number * 10000 + line> <number>": the next line is `line` of piece `number`.
function(line_marker number line out)
  math(EXPR first "${number} * 10000 + ${line}")
  set(${out} "#line ${first} ${number}\n" PARENT_SCOPE)
endfunction()

# Number of lines before `offset` in `text`, plus one: the line `offset` stands on.
function(line_at text offset out)
  string(SUBSTRING "${text}" 0 ${offset} before)
  string(REGEX REPLACE "[^\n]" "" newlines "${before}")
  string(LENGTH "${newlines}" count)
  math(EXPR line "${count} + 1")
  set(${out} ${line} PARENT_SCOPE)
endfunction()

# The library of one stage with its insertions; `number` is the next free source-string
# number and comes back advanced past the insertions.
function(assemble_library vmin capsule number_var out)
  set(number ${${number_var}})
  set(result "")
  set(rest "${library}")
  set(consumed 0)
  foreach(marker_name vmin capsule)
    set(marker "//@insert after-${marker_name}\n")
    string(FIND "${rest}" "${marker}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${SHADER_LIBRARY}: no marker //@insert after-${marker_name} (or out of order)")
    endif()
    string(SUBSTRING "${rest}" 0 ${at} head)
    string(LENGTH "${marker}" marker_length)
    math(EXPR after "${at} + ${marker_length}")
    string(SUBSTRING "${rest}" ${after} -1 rest)
    math(EXPR marker_offset "${consumed} + ${at}")
    math(EXPR consumed "${consumed} + ${after}")
    line_at("${library}" ${marker_offset} marker_line)
    math(EXPR next_line "${marker_line} + 1")
    string(APPEND result "${head}")
    set(piece "${${marker_name}}")
    if(NOT piece STREQUAL "")
      read_piece(${piece} text)
      line_marker(${number} 1 marker)
      string(APPEND result "// ---- ${piece}\n${marker}${text}")
      math(EXPR number "${number} + 1")
    endif()
    line_marker(1 ${next_line} marker)
    string(APPEND result "${marker}")
  endforeach()
  string(APPEND result "${rest}")
  set(${out} "${result}" PARENT_SCOPE)
  set(${number_var} ${number} PARENT_SCOPE)
endfunction()

set(kind_types vertex GL_VERTEX_SHADER geometry GL_GEOMETRY_SHADER fragment GL_FRAGMENT_SHADER
    compute GL_COMPUTE_SHADER)
set(kind_words vertex Vertex geometry Geometry fragment Fragment compute Compute)

set(header "// Generated from shaders/Programs.txt and shaders/*.glsl by EmbedShaders.cmake; do not edit.\n#pragma once\n\nnamespace vantrel::glsl {\n\n")
set(source "// Generated from shaders/Programs.txt and shaders/*.glsl by EmbedShaders.cmake; do not edit.\n#include \"shaders/ShaderSources.h\"\n\nnamespace vantrel::glsl {\n\n")

foreach(stage IN LISTS SHADER_STAGES)
  set(file ${${stage}_FILE})
  set(text "#version 430\n")
  set(number 1)
  if(${stage}_LIBRARY)
    math(EXPR number "${number} + 1")
    assemble_library("${${stage}_AFTER_VMIN}" "${${stage}_AFTER_CAPSULE}" number shared)
    line_marker(1 1 marker)
    string(APPEND text "// ---- ${SHADER_LIBRARY}\n${marker}${shared}")
  endif()
  foreach(piece IN LISTS ${stage}_PIECES)
    read_piece(${piece} piece_text)
    line_marker(${number} 1 marker)
    string(APPEND text "// ---- ${piece}\n${marker}${piece_text}")
    math(EXPR number "${number} + 1")
  endforeach()
  if(text MATCHES "\\)glsl\"")
    message(FATAL_ERROR "${file}: the text contains the raw-string delimiter )glsl\"")
  endif()
  set(${stage}_TEXT "${text}")

  file(WRITE ${STAGE_DIR}/${file}.tmp "${text}")
  file(COPY_FILE ${STAGE_DIR}/${file}.tmp ${STAGE_DIR}/${file} ONLY_IF_DIFFERENT)
  file(REMOVE ${STAGE_DIR}/${file}.tmp)

  # program12.frag -> program12Fragment
  string(REGEX REPLACE "\\.[a-z]+$" "" stem ${file})
  list(FIND kind_words ${${stage}_KIND} at)
  math(EXPR at "${at} + 1")
  list(GET kind_words ${at} word)
  set(${stage}_SYMBOL "${stem}${word}")
  string(APPEND header "// build/shaders/${file}\nextern const char ${stem}${word}[];\n")
  string(APPEND source "const char ${stem}${word}[] = R\"glsl(${text})glsl\";\n\n")
endforeach()

string(APPEND header "\n}  // namespace vantrel::glsl\n")
string(APPEND source "}  // namespace vantrel::glsl\n")

# The tables. A program's slots are its layout(location = N) uniforms with a default, in
# declaration order over its stages; its units the layout(binding = N) declarations. Only
# declarations that start their line count (a commented-out one does not); a location or
# unit declared again (in a later stage) counts once.
set(components_float 1)
set(components_vec2 2)
set(components_vec3 3)
set(components_vec4 4)
set(stage_entries "")
set(slot_entries "")
set(slot_counts "")
set(slot_starts "")
set(unit_entries "")
set(unit_counts "")
set(unit_starts "")
set(slot_total 0)
set(unit_total 0)
set(cursor 0)
set(program 0)
foreach(count IN LISTS SHADER_STAGE_COUNTS)
  set(program_text "")
  math(EXPR last "${cursor} + ${count} - 1")
  foreach(index RANGE ${cursor} ${last})
    list(GET SHADER_TABLE ${index} stage)
    list(FIND kind_types ${${stage}_KIND} at)
    math(EXPR at "${at} + 1")
    list(GET kind_types ${at} type)
    string(APPEND stage_entries "    {${type}, glsl::${${stage}_SYMBOL}},\n")
    string(APPEND program_text "\n${${stage}_TEXT}")
  endforeach()
  math(EXPR cursor "${cursor} + ${count}")

  string(APPEND slot_starts "${slot_total}, ")
  string(APPEND unit_starts "${unit_total}, ")
  set(slots "")
  set(seen "")
  string(REGEX MATCHALL "\n[ \t]*layout[ \t]*\\([ \t]*location[ \t]*=[ \t]*[0-9]+[ \t]*\\)[ \t]*uniform[ \t]+[A-Za-z0-9_]+[ \t]+[A-Za-z0-9_]+[ \t]*="
         declarations "${program_text}")
  foreach(declaration IN LISTS declarations)
    string(REGEX MATCH "location[ \t]*=[ \t]*([0-9]+)" unused "${declaration}")
    set(location ${CMAKE_MATCH_1})
    string(REGEX MATCH "uniform[ \t]+([A-Za-z0-9_]+)" unused "${declaration}")
    set(type ${CMAKE_MATCH_1})
    if(location IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${location})
    if(NOT DEFINED components_${type})
      message(FATAL_ERROR "program ${program}: the uniform at location ${location} has a default but is a ${type}; "
                          "float inputs fill only float, vec2, vec3 and vec4")
    endif()
    string(APPEND slots "{${location}, ${components_${type}}}, ")
    math(EXPR slot_total "${slot_total} + 1")
  endforeach()
  list(LENGTH seen slot_count)
  string(APPEND slot_entries "    // ${program}\n    ${slots}\n")
  string(APPEND slot_counts "${slot_count}, ")

  set(units "")
  set(seen "")
  string(REGEX MATCHALL "\n[ \t]*layout[ \t]*\\([^)\n]*binding[ \t]*=[ \t]*[0-9]+" bindings "${program_text}")
  foreach(binding IN LISTS bindings)
    string(REGEX MATCH "binding[ \t]*=[ \t]*([0-9]+)" unused "${binding}")
    if(CMAKE_MATCH_1 IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${CMAKE_MATCH_1})
    string(APPEND units "${CMAKE_MATCH_1}, ")
    math(EXPR unit_total "${unit_total} + 1")
  endforeach()
  list(LENGTH seen unit_count)
  string(APPEND unit_entries "    ${units}// ${program}\n")
  string(APPEND unit_counts "${unit_count}, ")
  math(EXPR program "${program} + 1")
endforeach()
list(LENGTH SHADER_TABLE stage_total)
string(REPLACE ";" ", " stage_counts "${SHADER_STAGE_COUNTS}")

set(tables "// Generated from shaders/Programs.txt and shaders/*.glsl by EmbedShaders.cmake; do not edit.
#include \"gl/GlFunctionTable.h\"
#include \"render/BindingUnitTable.h\"
#include \"render/ShaderProgramTable.h\"
#include \"render/UniformSlotTable.h\"
#include \"shaders/ShaderSources.h\"

namespace vantrel {

static_assert(${stage_total} == ShaderStageCount, \"Programs.txt describes ${stage_total} stages\");
static_assert(${SHADER_PROGRAM_COUNT} == ProgramCount, \"Programs.txt describes ${SHADER_PROGRAM_COUNT} programs\");

const ShaderStage ShaderStageTable[ShaderStageCount] = {
${stage_entries}};

const int32_t ProgramStageCounts[ProgramCount] = {${stage_counts}};

namespace {
constexpr UniformSlot AllSlots[] = {
${slot_entries}};
}  // namespace

const UniformSlot* const UniformSlotTable::slots = AllSlots;
const int32_t UniformSlotTable::count[ProgramCount] = {${slot_counts}};
const int32_t UniformSlotTable::start[ProgramCount] = {${slot_starts}};
const int32_t UniformSlotTable::total = ${slot_total};

const int32_t BindingUnitTable::units[] = {
${unit_entries}};
const int32_t BindingUnitTable::count[ProgramCount] = {${unit_counts}};
const int32_t BindingUnitTable::start[ProgramCount] = {${unit_starts}};
const int32_t BindingUnitTable::total = ${unit_total};

}  // namespace vantrel
")

foreach(name ShaderSources.h ShaderSources.cpp ShaderTables.cpp)
  if(name STREQUAL "ShaderSources.h")
    set(content "${header}")
  elseif(name STREQUAL "ShaderSources.cpp")
    set(content "${source}")
  else()
    set(content "${tables}")
  endif()
  file(WRITE ${GENERATED_DIR}/${name}.tmp "${content}")
  file(COPY_FILE ${GENERATED_DIR}/${name}.tmp ${GENERATED_DIR}/${name} ONLY_IF_DIFFERENT)
  file(REMOVE ${GENERATED_DIR}/${name}.tmp)
endforeach()
