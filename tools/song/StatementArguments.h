#pragma once
// Reading the arguments of a song statement, with the errors the compiler reports for them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "tools/song/Diagnostic.h"
#include "tools/song/SongSyntax.h"

namespace vantrel::song {

// Argument i as a number 0..max; otherwise an error names `what`.
bool byteArg(const Statement& s, size_t i, const char* what, uint8_t& out, Diagnostics& d, int max = 255);

// Argument i as a controller lane 0..15.
bool laneArg(const Statement& s, size_t i, int& lane, Diagnostics& d);

// Calls visit(name, value) for every name=value argument from `first` on; any other
// argument is an error.
void forEachSetting(const Statement& s, size_t first, Diagnostics& d,
                    const std::function<void(const std::string& name, const std::string& value)>& visit);

}  // namespace vantrel::song
