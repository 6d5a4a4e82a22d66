// Writes the DLS fuzzer's seed corpus: small banks covering the loader's paths. Run once
// when the fixtures change; the corpus in corpus/dls is committed.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/song/DlsFixture.h"

using namespace vantrel::dls_fixture;

namespace {

// Writes b to dir/name in binary mode, replacing any file there; a path that cannot be opened
// prints the system's reason and ends the run with status 1, so the corpus stops at the first seed
// it cannot write.
void write(const std::string& dir, const char* name, const Bytes& b) {
    const std::string path = dir + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

}  // namespace

// Takes exactly one argument, the output directory, which has to exist already since write only
// opens files inside it; any other argument count prints usage and returns 2.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_dls_seeds OUTPUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    // The full bank nests each instrument in lins and each region in lrgn, lists three waves in
    // wvpl and adds an empty ptbl; its first instrument's regions over keys 60 to 127 and 60 to 64
    // overlap.
    write(dir, "full-bank.dls",
          dlsFile({
              colh(2),
              list("lins",
                   {
                       list("ins ", {insh(3, 0), list("lrgn", {
                                                                list("rgn ", {rgnh(0, 59), wsmp(60), wlnk(0)}),
                                                                list("rgn ", {rgnh(60, 127), wlnk(1)}),
                                                                list("rgn ", {rgnh(60, 64), wlnk(2)}),
                                                            })}),
                       list("ins ", {insh(1, 5), list("lrgn", {list("rgn ", {rgnh(0, 127), wsmp(72, {{2, 2}}), wlnk(1)})})}),
                   }),
              list("ptbl", {}),
              list("wvpl",
                   {
                       list("wave", {fmt(1, 44100, 16), pcm16({16384, -16384, 8192, 4096, 32767})}),
                       list("wave", {wsmp(48, {{1, 2}}), fmt(2, 22050, 16),
                                     pcm16({1000, -1000, 2000, -2000, 3000, -3000, 4000, -4000})}),
                       list("wave", {fmt(1, 44100, 16), rawChunk("note", 3, 0xAB), pcm16({-32768, 16384, 4096})}),
                   }),
          }));
    // A file built from no chunks at all.
    write(dir, "empty-bank.dls", dlsFile({}));
    // One instrument with a single region over every key linking wave 0, whose wave carries its
    // own wsmp.
    write(dir, "looped-mono.dls",
          dlsFile({colh(1), list("lins", {list("ins ", {list("lrgn", {list("rgn ", {rgnh(0, 127), wlnk(0)})})})}),
                   list("wvpl", {list("wave", {wsmp(60, {{1, 3}}), fmt(1, 32000, 16), pcm16({1, 2, 3, 4, 5, 6})})})}));
    // Here ins, rgn and wave stand directly in the file instead of inside lins, lrgn and wvpl, and
    // a data chunk header is appended after the file dlsFile builds, with no bytes after it.
    write(dir, "odd-and-truncated.dls",
          concat({dlsFile({colh(1), list("ins ", {list("rgn ", {rgnh(10, 200), wlnk(0)})}),
                           list("wave", {fmt(2, 44100, 16), rawChunk("data", 7, 0x40)})}),
                  chunkHeader("data", 1000)}));
    // colh announces three instruments; the third links wave 5 though only waves 0 and 1 exist,
    // and the two fmt chunks carry 0 and 8 where the other seeds use 16.
    write(dir, "odd-formats.dls",
          dlsFile({colh(3), list("ins ", {list("rgn ", {rgnh(0, 127), wlnk(0)})}),
                   list("ins ", {list("rgn ", {rgnh(0, 127), wlnk(1)})}), list("ins ", {list("rgn ", {rgnh(0, 127), wlnk(5)})}),
                   list("wave", {fmt(1, 44100, 0), pcm16({1, 2})}), list("wave", {fmt(1, 44100, 8), pcm16({1, 2})})}));
    // Past the bank's capacity: 300 instruments of 300 regions' worth, 600 waves. They also
    // raise the fuzzer's input length limit to their size.
    std::vector<Bytes> instruments, regions, waves;
    // Instrument i links wave i, so these point at waves 0 to 299; with the one instrument placed
    // outside lins the file holds 301 against the 300 that colh announces.
    for (int i = 0; i < 300; ++i) instruments.push_back(list("ins ", {region(0, 127, static_cast<uint32_t>(i))}));
    // Keys wrap at 128, so the 300 single-key regions repeat keys: i = 0, 128 and 256 all cover
    // key 0.
    for (int i = 0; i < 300; ++i) regions.push_back(region(i % 128, i % 128, 0));
    // Each wave's first sample is its index cast to int16_t, so all 600 waves differ.
    for (int i = 0; i < 600; ++i) waves.push_back(monoWave({static_cast<int16_t>(i), 1, 2}));
    write(dir, "over-capacity.dls",
          dlsFile({colh(300), listOf("lins", instruments), list("ins ", {listOf("lrgn", regions)}),
                   listOf("wvpl", waves)}));
    return 0;
}
