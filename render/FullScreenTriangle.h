#pragma once

namespace vantrel {

// Binds an empty vertex array object for good: the full-screen triangle and the scope
// points take their positions from gl_VertexID and need no attributes, but a core
// profile draws nothing without a bound vertex array. Called once at start-up.
void bindEmptyVertexArray();

// One triangle over the whole viewport: three vertices as a triangle strip, positions
// made by the full-screen vertex stage.
void drawFullScreenTriangle();

}  // namespace vantrel
