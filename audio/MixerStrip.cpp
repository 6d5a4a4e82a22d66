/*
 * Routes a channel message to every mixer strip on that channel. Controller lanes act on any
 * strip, while notes, releases and pitch bend act only on strips with a voice bank.
 */
#include "audio/MixerStrip.h"

#include "audio/SynthMath.h"

namespace vantrel {

namespace {

constexpr int AllNotesOff = 123;
constexpr int AllNotesOffAlternate = 126;

void deliver(SynthContext& context, MixerStrip& strip, const ChannelMessage& m) {
    if (strip.channel != m.channel) return;
    // Lanes act on buses and the master too, because this runs before the voice-bank check;
    // controller value 0 gives min and 127 gives max.
    if (m.status == ControllerStatus && m.data1 >= 0 && m.data1 < ControllerLanes) {
        const double x = m.data2 / 127.0;
        for (ModulationTarget& target : strip.lanes[m.data1])
            *target.target = wrapToByte(target.min * (1.0 - x) + target.max * x);
    }
    VoiceBank* bank = strip.voiceBank.get();
    if (!bank) return;
    const bool inRange = strip.keyLow <= m.data1 && m.data1 <= strip.keyHigh;
    if (m.status == NoteOffStatus || (m.status == NoteOnStatus && m.data2 == 0)) {
        if (inRange) noteOff(*bank, m.data1);
    } else if (m.status == NoteOnStatus) {
        if (inRange) noteOn(context, *bank, m.data1, m.data2);
    } else if (m.status == ControllerStatus && (m.data1 == AllNotesOff || m.data1 == AllNotesOffAlternate)) {
        releaseAll(*bank);
    } else if (m.status == PitchBendStatus) {
        // data1 carries the low seven bits and data2 the high seven, so 0 bends to -1 and 16383 to
        // just under +1.
        const int v = m.data2 * 128 + m.data1;
        setPitchBend(*bank, v / 8192.0 - 1.0);  // -1 at 0, none at 8192
    }
}

}  // namespace

void dispatchMessage(SynthContext& context, MixerStrips& strips, const ChannelMessage& message) {
    for (auto& instrument : strips.instruments) deliver(context, *instrument, message);
    for (int b = 0; b < strips.busCount; ++b) deliver(context, strips.buses[b], message);
    deliver(context, strips.master, message);
}

}  // namespace vantrel
