#pragma once
#include "platform/common/QueuedSoundDevice.h"

namespace vantrel {

// A sound device without hardware: nothing plays until its owner (a test, or an offline
// tool keeping its own clock) calls advance; loseOutput stands for unplugging it.
class VirtualSoundDevice final : public QueuedSoundDevice {
public:
    // An unavailable device fails to open, like a machine without a sound card.
    explicit VirtualSoundDevice(bool available = true) : available_(available) {}

    uint32_t advance(uint32_t frames) { return play(nullptr, frames); }
    const char* openFailure() override { return available_ ? "" : "the virtual device is switched off"; }

protected:
    bool openOutput() override { return available_; }

private:
    const bool available_;
};

}  // namespace vantrel
