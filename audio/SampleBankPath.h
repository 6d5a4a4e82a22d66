#pragma once
#include <string>

namespace vantrel {

// Where the production reads the General MIDI bank: the system's own bank on Windows,
// "gm.dls" in the executable's folder elsewhere (any DLS level 1 bank will do).
std::string sampleBankPath();

}  // namespace vantrel
