#pragma once
// Compiles a song source (the text a person composes in, see SONG-FORMAT.md) into the
// score's lane streams and the patch bank block.
#include <cstdint>
#include <string_view>
#include <vector>

#include "audio/SongData.h"
#include "tools/song/Diagnostic.h"
#include "tools/song/PatchBankLayout.h"
#include "tools/song/ScoreLanes.h"

namespace vantrel::song {

struct CompileOptions {
    // The strips come from a patch bank file: the source holds only patterns and tracks.
    bool scoreOnly = false;
};

struct CompiledSong {
    PatchBankRecords records;
    std::vector<uint8_t> patchBank;  // empty with scoreOnly
    std::vector<CompiledTrack> tracks;
    uint32_t lengthFrames = 0;  // the source's `length`, else the last event plus 2 s
    std::vector<Diagnostic> diagnostics;

    bool ok() const { return !hasErrors(diagnostics); }
};

CompiledSong compileSong(std::string_view source, const CompileOptions& options = {});

// A SongData over compiled streams; the streams must outlive it.
struct SongView {
    std::vector<TrackData> tracks;
    SongData song;
};
void viewSong(const std::vector<uint8_t>& patchBank, const std::vector<CompiledTrack>& tracks, SongView& view);

}  // namespace vantrel::song
