#pragma once

namespace vantrel::song {

// `vantrel-song analyze SONG --out DIR [--dls FILE]`: renders the song and writes
// DIR/analysis.txt (per section: integrated loudness, true peak, octave bands under the
// loudest band) and DIR/analysis.png (the bands plotted), printing the table too.
int analyzeCommand(int argc, char** argv);

}  // namespace vantrel::song
