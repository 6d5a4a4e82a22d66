# The archive's screenshot: the one 1920x810 frame of a 60 frames/s capture that falls in
# [BEAT, BEAT + 0.0325), 0.0325 beats being one frame at 117 BPM. The capture renders a
# few warm-up frames before it, so it equals that frame of a whole capture.
#   cmake -DCAPTURE=vantrel-capture -DBEAT=84 -DOUT=screenshot.png -P ReleaseScreenshot.cmake
foreach(argument CAPTURE BEAT OUT)
  if(NOT DEFINED ${argument})
    message(FATAL_ERROR "ReleaseScreenshot.cmake needs -D${argument}=...")
  endif()
endforeach()
if(NOT BEAT MATCHES "^[0-9]+$")
  message(FATAL_ERROR "the screenshot's beat is a whole number of beats, not ${BEAT}")
endif()
math(EXPR to_tenthousandths "${BEAT} * 10000 + 325")
math(EXPR to_whole "${to_tenthousandths} / 10000")
math(EXPR to_fraction "${to_tenthousandths} % 10000")
string(LENGTH "${to_fraction}" digits)
while(digits LESS 4)
  string(PREPEND to_fraction "0")
  math(EXPR digits "${digits} + 1")
endwhile()

set(frames "${OUT}.frames")
file(REMOVE_RECURSE "${frames}")
execute_process(COMMAND "${CAPTURE}" --size 1920x810 --fps 60 --from ${BEAT} --to ${to_whole}.${to_fraction}
                        --out "${frames}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE summary ERROR_VARIABLE progress TIMEOUT 900)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vantrel-capture for the screenshot failed (${rc}):\n${summary}${progress}")
endif()
file(GLOB pngs "${frames}/frame-*.png")
list(LENGTH pngs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one frame at beat ${BEAT}, vantrel-capture wrote ${count}:\n${summary}")
endif()
file(COPY_FILE "${pngs}" "${OUT}")
file(REMOVE_RECURSE "${frames}")
message(STATUS "Screenshot: beat ${BEAT}, ${pngs} -> ${OUT}")
