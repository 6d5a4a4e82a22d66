#pragma once
#include <string>

namespace vantrel::capture {

// What the production shows where it cannot open its window: a contact sheet of the
// whole production and a short low-resolution video, rendered offline into `folder`
// (created when missing). Prints where they are; returns a capture exit code.
int renderPreview(const std::string& folder, const char* program);

}  // namespace vantrel::capture
