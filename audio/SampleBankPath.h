#pragma once
#include <string>
#include <vector>

namespace vantrel {

// The General MIDI bank's file name wherever it is looked for.
inline constexpr const char* SampleBankFileName = "gm.dls";

// Where the bank may lie for an executable at `executable`, in the order they are tried:
// beside it (a build folder, an unpacked archive), then the installed data folder
// `dataFolderFromBin` relative to the executable's folder ("../share/vantrel" for
// /usr/bin/vantrel and /usr/share/vantrel/gm.dls). Lexically normalised paths.
std::vector<std::string> sampleBankCandidates(const std::string& executable, const std::string& dataFolderFromBin);

// The first candidate that is a readable file; the first candidate when none is, so a
// message names where the bank was expected.
std::string firstExistingSampleBank(const std::vector<std::string>& candidates);

// Where the production reads the General MIDI bank: the system's own bank on Windows;
// elsewhere "gm.dls" beside the running executable, else in the installed data folder
// (any DLS level 1 bank will do).
std::string sampleBankPath();

}  // namespace vantrel
