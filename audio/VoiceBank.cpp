/*
 * Manages an instrument's sixteen voice slots. Note-on claims and zeroes a free slot and sets up
 * its modules, while note-off and releaseAll only mark voices released. renderVoices does the
 * per-sample work: once per block it plans the module chain and applies the bank's bend to each
 * voice. It then runs the chain per sample, shapes the result with an attack-decay-sustain-release
 * envelope and adds it to the shared output.
 */
#include "audio/VoiceBank.h"

#include <algorithm>
#include <cstring>

#include "audio/SynthContext.h"
#include "audio/SynthMath.h"
#include "audio/VoiceChain.h"

namespace vantrel {

namespace {

// Byte 0 still lasts 22 samples; byte 255 lasts EnvelopeSpan (5 s) plus those.
constexpr double ShortestSegment = 0.0001f;

constexpr int MaxBendRange = 24;  // two octaves: the semitone table's reach

double segmentLength(const LookupTables& t, uint8_t byte) {
    return EnvelopeSpan * (t.SquareTable[byte] + ShortestSegment);
}

// Blends linearly between the unbent increment and the increment at the full bend range, weighted
// by |bend|: bend -0.5 gives the mean of base and base x SemitoneTable[24 - range]. Capping the
// range keeps the index within 0..48.
double bentIncrement(const LookupTables& t, const VoiceBank& bank, double base) {
    const double b = bank.bend;
    const int range = std::min<int>(bank.bendRange, MaxBendRange);
    if (b < 0.0) return base * (1.0 + b) - b * base * t.SemitoneTable[24 - range];
    if (b > 0.0) return b * base * t.SemitoneTable[24 + range] + (1.0 - b) * base;
    return base;
}

}  // namespace

void noteOn(SynthContext& context, VoiceBank& bank, int note, int velocity) {
    if (note < 0 || note > 127) return;
    for (Voice& voice : bank.voices) {
        if (voice.state != VoiceFree) continue;
        // Zeroing resets count, releaseStart and level, so renderVoices treats the slot as a fresh
        // note.
        std::memset(&voice, 0, sizeof voice);
        const LookupTables& t = *context.tables;
        voice.baseIncrement = voice.increment = t.NoteIncrementTable[note];
        voice.velocity = 2.0 * t.LinearTable[velocity & 0xFF];
        voice.note = static_cast<uint8_t>(note);
        voice.state = VoiceHeld;
        initModules(context, bank, voice);
        return;
    }
}

void noteOff(VoiceBank& bank, int note) {
    for (Voice& voice : bank.voices)
        if (voice.state != VoiceFree && voice.note == note) voice.state = VoiceReleased;
}

void releaseAll(VoiceBank& bank) {
    for (Voice& voice : bank.voices)
        if (voice.state != VoiceFree) voice.state = VoiceReleased;
}

void setPitchBend(VoiceBank& bank, double bend) { bank.bend = bend; }

void renderVoices(SynthContext& context, VoiceBank& bank, double* out) {
    const LookupTables& t = *context.tables;
    // The envelope bytes stay fixed through a block (modulators write module bytes only).
    const double attack = segmentLength(t, bank.attack);
    const double decay = segmentLength(t, bank.decay);
    const double sustain = t.LinearTable[bank.sustain];
    const double release = segmentLength(t, bank.release);
    ChainPlan plan;
    bool planned = false;
    for (Voice& voice : bank.voices) {
        if (voice.state == VoiceFree) continue;
        // Planning waits for a sounding voice, so an idle bank costs nothing; one plan then serves
        // every voice of the block.
        if (!planned) {
            planChain(bank, plan);
            planned = true;
        }
        // Recomputed once per block, so a bend set mid-block takes effect at the next block.
        voice.increment = bentIncrement(t, bank, voice.baseIncrement);
        for (int f = 0; f < TickFrames; ++f) {
            voice.count += 1;
            const Stereo x = runVoiceChain(context, bank, voice, plan);
            double e;
            if (voice.state == VoiceReleased) {
                // count is at least 1 here, so 0 marks the first released sample. A voice released
                // before reaching any level is freed, and the check below breaks out.
                if (voice.releaseStart == 0) {
                    voice.releaseStart = voice.count;
                    if (voice.level <= 0.0) voice.state = VoiceFree;
                }
                const double time = voice.count - voice.releaseStart;
                // Falls linearly from the held level to 0 over release samples: level 0.8, release
                // 1000 and 250 samples in give 0.6.
                e = (1.0 - time / release) * voice.level;
                if (e <= 0.0) {
                    // Breaking leaves the voice's remaining frames of the block silent.
                    voice.state = VoiceFree;
                    break;
                }
            } else {
                const double time = voice.count;
                // Example: with attack 100 samples, count 50 gives 0.5; after the attack, decay
                // falls linearly from 1 to sustain.
                if (time < attack)
                    e = time / attack;
                else if (time - attack < decay)
                    e = 1.0 - (1.0 - sustain) * (time - attack) / decay;
                else
                    e = sustain;
                if (e < 0.0) e = 0.0;
                voice.level = e;
            }
            // Maps 0 to 0 and 1 to 1 but rises faster: e = 0.5 gives 0.75.
            const double g = 1.0 - (1.0 - e) * (1.0 - e);
            // Added, not stored, so all voices sum into the block.
            out[2 * f] += g * x.l;
            out[2 * f + 1] += g * x.r;
        }
    }
}

}  // namespace vantrel
