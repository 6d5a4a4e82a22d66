#pragma once
#include "graph/ProjectLoader.h"

namespace vantrel {

// The production's project streams, built from data/project/Production.vproj and
// compiled into the executable; trusted by the loader.
ProjectStreams embeddedProject();

}  // namespace vantrel
