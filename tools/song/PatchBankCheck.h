#pragma once
#include <vector>

#include "tools/song/Diagnostic.h"
#include "tools/song/PatchBankLayout.h"

namespace vantrel::song {

// Everything in a patch bank that would make the synthesizer read outside its tables or
// its strips' data, or that plainly cannot be meant: errors; things that only sound
// wrong (a wavetable that was never defined, a send to no bus): warnings. Each finding
// carries the source line of the record it concerns when there is one.
std::vector<Diagnostic> checkPatchBank(const PatchBankRecords& records);

}  // namespace vantrel::song
