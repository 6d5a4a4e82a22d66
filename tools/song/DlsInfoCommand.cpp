// vantrel-song dls-info FILE: what a General MIDI sound bank holds and how its keys sound.
#include "tools/song/CommandLine.h"

#include <cstdio>
#include <string>

#include "audio/DlsSampleBank.h"

namespace vantrel::song {

// Takes no options and exactly one file. It prints the totals and the bank's findings first, then
// for each instrument the key ranges that sound each region.
int dlsInfoCommand(int argc, char** argv) {
    Options o;
    std::string problem;
    if (!parseOptions(argc, argv, {}, {}, o, problem)) return usage(problem.c_str());
    if (o.positional.size() != 1) return usage("dls-info takes one file");
    const std::string& path = o.positional[0];
    DlsSampleBank bank;
    if (!bank.loadSampleBank(path.c_str())) {
        std::fprintf(stderr, "%s: rejected: %s\n", path.c_str(), bank.rejection());
        return 1;
    }
    int regions = 0;
    // Regions are summed over the instrument lists seen in the file, while waves count as playable
    // by their usable() test.
    for (int i = 0; i < bank.instrumentListsSeen(); ++i) regions += static_cast<int>(bank.instrument(i)->regions.size());
    int usable = 0;
    for (int w = 0; w < bank.waveCount(); ++w) usable += bank.wave(w)->usable() ? 1 : 0;
    std::printf("%s\n", path.c_str());
    std::printf("instruments %d (%d instrument lists in the file)\n", bank.instrumentCount(), bank.instrumentListsSeen());
    std::printf("regions     %d\n", regions);
    std::printf("waves       %d (%d playable: 16-bit mono or stereo)\n", bank.waveCount(), usable);
    for (const std::string& f : bank.findings()) std::printf("note: %s\n", f.c_str());
    for (int i = 0; i < bank.instrumentCount(); ++i) {
        const BankInstrument* ins = bank.instrument(i);
        std::printf("instrument %d: %zu region(s)\n", i, ins ? ins->regions.size() : size_t{0});
        if (!ins) continue;
        // Runs of keys that sound the same region.
        int key = 0;
        // Walks the 128 MIDI keys in runs of equal keyTable entries. Example: if keys 0..35 hold
        // -1 and 36..59 hold 0, the first run prints nothing and the second prints "keys  36.. 59
        // region 0". A negative entry means no region sounds the key.
        while (key < 128) {
            const int r = ins->keyTable[key];
            int last = key;
            while (last + 1 < 128 && ins->keyTable[last + 1] == r) ++last;
            if (r >= 0) {
                const BankRegion& region = ins->regions[r];
                std::printf("  keys %3d..%3d  region %d", key, last, r);
                const BankWave* wave = bank.wave(region.wave);
                // A wave index that does not resolve, or a wave that fails usable(), is still
                // listed and marked silent.
                if (!wave) {
                    std::printf("  no wave (silent)\n");
                } else if (!wave->usable()) {
                    std::printf("  wave %d unplayable (%u channels, %u bits; silent)\n", region.wave, wave->channels,
                                wave->bitsPerSample);
                } else {
                    std::printf("  wave %d %s %u Hz %u frames unity %d", region.wave,
                                wave->channels == 1 ? "mono" : "stereo", wave->sampleRate, wave->frameCount(),
                                region.unityNote);
                    // The loop is the region's own; loopStart and loopLength are printed as the
                    // bank stores them.
                    if (region.hasLoop) std::printf(" loop %u+%u", region.loopStart, region.loopLength);
                    std::printf("\n");
                }
            }
            // The next run begins right after this one, so every key is visited once.
            key = last + 1;
        }
    }
    return 0;
}

}  // namespace vantrel::song
