# Writes a C++ source that embeds the four project stream files of STREAMS_DIR as
# typed arrays, returned by vantrel::embeddedProject(). Run with cmake -P.
function(stream_array file element_bytes type name out_var count_var)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR count "${digits} / (2 * ${element_bytes})")
  if(element_bytes EQUAL 1)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
  elseif(element_bytes EQUAL 2)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])([0-9a-f][0-9a-f])" "0x\\2\\1," body "${hex}")
  else()
    string(REGEX REPLACE "([0-9a-f][0-9a-f])([0-9a-f][0-9a-f])([0-9a-f][0-9a-f])([0-9a-f][0-9a-f])"
           "0x\\4\\3\\2\\1u," body "${hex}")
  endif()
  if(count EQUAL 0)
    set(body "0")  # arrays cannot be empty; the count stays 0
  endif()
  set(${out_var} "const ${type} ${name}[] = {${body}};\n" PARENT_SCOPE)
  set(${count_var} ${count} PARENT_SCOPE)
endfunction()

stream_array("${STREAMS_DIR}/floats.bin" 4 uint32_t floats floats_code floats_count)
stream_array("${STREAMS_DIR}/shorts.bin" 2 uint16_t shorts shorts_code shorts_count)
stream_array("${STREAMS_DIR}/words.bin" 4 uint32_t words words_code words_count)
stream_array("${STREAMS_DIR}/bytes.bin" 1 uint8_t bytes bytes_code bytes_count)

file(WRITE "${OUTPUT}.tmp"
"// Generated from the project source by the build; do not edit.
#include \"data/project/EmbeddedProject.h\"

namespace vantrel {
namespace {
${floats_code}${shorts_code}${words_code}${bytes_code}}  // namespace

ProjectStreams embeddedProject() {
    return {floats, ${floats_count}, shorts, ${shorts_count}, words, ${words_count}, bytes, ${bytes_count}};
}

}  // namespace vantrel
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
