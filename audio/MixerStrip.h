#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/ChannelMessage.h"
#include "audio/EffectRecord.h"
#include "audio/PatchBankFormat.h"
#include "audio/VoiceBank.h"

namespace vantrel {

struct SynthContext;

constexpr int MaxBuses = patchbank::SendCount;  // sends per strip
constexpr int ControllerLanes = patchbank::LaneCount;

// One parameter byte driven by a controller: x = value / 127 sets it to
// round(min (1 - x) + max x).
struct ModulationTarget {
    uint8_t* target;
    uint8_t min;
    uint8_t max;
};

// An instrument, bus or master channel of the mixer.
struct MixerStrip {
    std::unique_ptr<VoiceBank> voiceBank;  // instruments only
    std::vector<std::unique_ptr<EffectRecord>> effects;  // the `EffectChain`, in order
    uint8_t volume = 0;
    uint8_t pan = 0;    // 0 left .. 255 right
    uint8_t width = 0;  // 0 mono .. 255 channels kept apart
    uint8_t channel = 0;
    uint8_t keyLow = 0;
    uint8_t keyHigh = 127;
    bool busOnly = false;  // output only through sends
    uint8_t sends[MaxBuses] = {};
    std::vector<ModulationTarget> lanes[ControllerLanes];  // `ModulationLane` c: controller c
};

// Every strip of a song: instruments in patch bank order, then the buses, then the master.
struct MixerStrips {
    std::vector<std::unique_ptr<MixerStrip>> instruments;
    MixerStrip buses[MaxBuses];
    int busCount = 0;
    MixerStrip master;
};

// Delivers a message to every strip on its channel: instruments, buses, master.
void dispatchMessage(SynthContext& context, MixerStrips& strips, const ChannelMessage& message);

}  // namespace vantrel
