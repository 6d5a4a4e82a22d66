#pragma once
#include <string>

#include "audio/DlsSampleBank.h"
#include "audio/SongData.h"
#include "audio/Synthesizer.h"
#include "audio/TickSource.h"

namespace vantrel {

// The production's music: the synthesizer over a song, with the General MIDI bank it
// takes recorded instrument samples from. The bank is read inside startMusic, as the
// synthesizer's set-up begins; a missing or unusable bank leaves sample players silent.
class ProductionSong final : public TickSource {
public:
    // `song` must outlive this; the bank is read from `sampleBankFile` at set-up.
    ProductionSong(const SongData& song, std::string sampleBankFile);

    void setUp() override;
    void advanceTracks() override { synthesizer_.advanceTracks(); }
    void mixBlock(double* out) override { synthesizer_.mixBlock(out); }

    const std::string& sampleBankFile() const { return sampleBankFile_; }
    void setSampleBankFile(std::string file) { sampleBankFile_ = std::move(file); }
    // After set-up: whether the bank was read, and why not.
    bool sampleBankLoaded() const { return bankLoaded_; }
    const DlsSampleBank& sampleBank() const { return bank_; }
    const Synthesizer& synthesizer() const { return synthesizer_; }

private:
    std::string sampleBankFile_;
    DlsSampleBank bank_;
    bool bankLoaded_ = false;
    Synthesizer synthesizer_;
};

}  // namespace vantrel
