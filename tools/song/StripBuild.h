#pragma once
// A strip as the song compiler builds it: the record, and what its statements name that
// can only be resolved once the whole strip is read (targets, lanes, sends, labels).
#include <map>
#include <string>
#include <vector>

#include "tools/song/PatchBankLayout.h"

namespace vantrel::song {

// A modulator's target=LABEL.PARAM.
struct PendingTarget {
    int module = 0;
    std::string target;
    int line = 0;
};

// lane N TARGET MIN MAX.
struct PendingLane {
    int lane = 0;
    std::string target, min, max;
    int line = 0;
};

// send BUS LEVEL.
struct PendingSend {
    std::string bus;
    uint8_t level = 0;
    int line = 0;
};

struct StripBuild {
    StripRecord record;
    int moduleCount = 0;
    std::vector<PendingTarget> targets;
    std::vector<PendingLane> lanes;
    std::vector<PendingSend> sends;
    std::map<std::string, int> moduleLabels;  // label -> module index
    std::map<std::string, int> effectLabels;  // label -> effect number (from 1)
};

}  // namespace vantrel::song
