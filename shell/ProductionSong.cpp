#include "shell/ProductionSong.h"

#include <utility>

namespace vantrel {

ProductionSong::ProductionSong(const SongData& song, std::string sampleBankFile)
    : sampleBankFile_(std::move(sampleBankFile)), synthesizer_(song, &bank_) {}

void ProductionSong::setUp() {
    // The order of startMusic's set-up: the sample bank, then tables, state and strips.
    bankLoaded_ = bank_.loadSampleBank(sampleBankFile_.c_str());
    synthesizer_.setUp();
}

}  // namespace vantrel
