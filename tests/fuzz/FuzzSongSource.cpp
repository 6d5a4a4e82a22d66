// libFuzzer target: any byte string given to `vantrel-song compile|render --song` must
// compile or be refused with diagnostics, never crash, read outside its data or hang.
// A song that compiles is played for a few ticks by the synthesizer, as render does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "audio/Synthesizer.h"
#include "tools/song/SongCompiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vantrel;
    using namespace vantrel::song;
    const CompiledSong song = compileSong(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!song.ok()) {
        // A refused source says why, and every finding with a line names one inside it.
        if (song.diagnostics.empty()) std::abort();
        int lines = 1;
        for (size_t i = 0; i < size; ++i) lines += data[i] == '\n' ? 1 : 0;
        for (const Diagnostic& d : song.diagnostics) {
            if (d.line < 0 || d.line > lines) std::abort();
        }
        return 0;
    }
    SongView view;
    viewSong(song.patchBank, song.tracks, view);
    Synthesizer synthesizer(view.song, nullptr);
    synthesizer.setUp();
    if (!synthesizer.patchBankAccepted()) std::abort();  // the compiler checked the bank it made
    static double out[256];
    for (int tick = 0; tick < 32; ++tick) {  // 4096 frames, 93 ms
        synthesizer.advanceTracks();
        synthesizer.mixBlock(out);
    }
    return 0;
}
