#pragma once
// wavetable N harmonics A1 A2 ... | wavetable N bytes V0 .. V511: one of the patch bank's
// 16 wavetables.
#include "tools/song/Diagnostic.h"
#include "tools/song/PatchBankLayout.h"
#include "tools/song/SongSyntax.h"

namespace vantrel::song {

void wavetableStatement(PatchBankRecords& records, const Statement& s, Diagnostics& d);

}  // namespace vantrel::song
