/*
 * Reads one strip record part by part, in stored order, checking each part against the bytes left
 * before taking it. The pointers it fills point into the block itself; nothing is copied.
 * `position` moves only when the whole record fits. Otherwise `truncation` gets the part that did
 * not fit, the offset where it starts and the bytes it needs.
 */
#include "audio/PatchBankFormat.h"

namespace vantrel::patchbank {

bool readStripRecord(const uint8_t* block, uint32_t length, uint32_t& position, bool instrument,
                     StripRecordBytes& strip, StripTruncation& truncation) {
    uint32_t at = position;
    // Takes `count` bytes of `part`, or says where the block ends.
    auto take = [&](StripPart part, uint32_t count, const uint8_t*& bytes) {
        // `at` never passes `length`, so `length - at` cannot wrap, where `at + count` could.
        // Example: at 4090 of 4096, an effect record needs 4097 bytes; 4097 > 6, so this is a
        // truncation.
        if (count > length - at) {
            truncation = {part, at, count};
            return false;
        }
        bytes = block + at;
        at += count;
        return true;
    };
    // Clearing first leaves keyRange, envelope and modules null when their parts are skipped.
    strip = {};
    const uint8_t* count = nullptr;
    if (!take(StripPart::Header, StripHeaderBytes, strip.header)) return false;
    if ((strip.header[3] & KeyRangeFlag) && !take(StripPart::KeyRange, KeyRangeBytes, strip.keyRange)) return false;
    if (!take(StripPart::WidthAndSends, 1 + SendCount, strip.widthAndSends)) return false;
    if (instrument) {
        if (!take(StripPart::Envelope, EnvelopeBytes, strip.envelope)) return false;
        if (!take(StripPart::Modules, ModuleBytes, strip.modules)) return false;
    }
    if (!take(StripPart::EffectCount, 1, count)) return false;
    strip.effectCount = count[0];
    // The loop below only checks that each effect record fits; `effects` marks the first one.
    strip.effects = block + at;
    for (int e = 0; e < strip.effectCount; ++e) {
        const uint8_t* effect = nullptr;
        if (!take(StripPart::Effect, 1 + EffectParameterBytes, effect)) return false;
    }
    for (int c = 0; c < LaneCount; ++c) {
        if (!take(StripPart::LaneCount, 1, count)) return false;
        strip.laneTargetCount[c] = count[0];
        strip.laneTargets[c] = block + at;
        for (int i = 0; i < strip.laneTargetCount[c]; ++i) {
            const uint8_t* target = nullptr;
            if (!take(StripPart::LaneTarget, LaneTargetBytes, target)) return false;
        }
    }
    // On failure the caller's position is left where the record began.
    position = at;
    return true;
}

}  // namespace vantrel::patchbank
