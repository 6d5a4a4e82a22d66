/*
 * Measures GPU time per node with pairs of timestamp queries. beginFrame reads back finished
 * frames and picks the next ring slot. beforeExecute/afterExecute and the window-work pair stamp
 * begin and end around each timed piece of work, and endFrame marks the slot pending. Query names
 * are pooled per slot and reused across frames, and the results feed passes(), totalMs() and
 * windowMs().
 */
#include "tools/director/PassTiming.h"

#include <algorithm>

#include "gl/GlFunctionTable.h"

namespace vantrel::director {

PassTiming::~PassTiming() {
    for (FrameSlot& slot : slots_) {
        if (!slot.pool.empty()) gl.glDeleteQueries(static_cast<GLsizei>(slot.pool.size()), slot.pool.data());
    }
}

void PassTiming::watch(const DemoGraph* graph) { graph_ = graph; }

// The pool grows on demand and keeps its names, so a slot creates no new queries once it has seen
// its busiest frame.
uint32_t PassTiming::takeQuery(FrameSlot& slot, size_t index) {
    while (slot.pool.size() <= index) {
        GLuint name = 0;
        gl.glGenQueries(1, &name);
        slot.pool.push_back(name);
    }
    return slot.pool[index];
}

void PassTiming::readBack(FrameSlot& slot) {
    slot.pending = false;
    std::vector<PassTime> passes;
    double total = 0;
    windowMs_ = 0;
    for (const Query& q : slot.queries) {
        GLuint64 begin = 0, end = 0;
        // Reached only once the slot's last end stamp is reported available.
        gl.glGetQueryObjectui64v(q.begin, GL_QUERY_RESULT, &begin);
        gl.glGetQueryObjectui64v(q.end, GL_QUERY_RESULT, &end);
        // Timestamps count nanoseconds, so a difference of 2,500,000 gives 2.5 ms. A reversed pair
        // counts as 0.
        const double ms = end > begin ? double(end - begin) / 1e6 : 0.0;
        // The window's own work is kept apart and is not added to the passes' total.
        if (q.node == WindowWork) {
            windowMs_ += ms;
            continue;
        }
        total += ms;
        auto found = std::find_if(passes.begin(), passes.end(), [&](const PassTime& p) { return p.node == q.node; });
        if (found == passes.end()) {
            passes.push_back({q.node, ms});
        } else {
            found->ms += ms;  // a node run several times in a frame (a loop) counts once, summed
        }
    }
    std::sort(passes.begin(), passes.end(), [](const PassTime& a, const PassTime& b) { return a.ms > b.ms; });
    passes_ = std::move(passes);
    totalMs_ = total;
    ++framesRead_;
}

void PassTiming::beginFrame() {
    // Read every older frame the driver has finished, oldest first.
    for (int i = 1; i <= FrameSlots; ++i) {
        FrameSlot& slot = slots_[(current_ + i) % FrameSlots];
        if (!slot.pending) continue;
        // A frame that issued no queries has nothing to read.
        if (slot.queries.empty()) {
            slot.pending = false;
            continue;
        }
        GLuint available = 0;
        // Availability is checked on the frame's last query only.
        gl.glGetQueryObjectuiv(slot.queries.back().end, GL_QUERY_RESULT_AVAILABLE, &available);
        if (available) readBack(slot);
    }
    current_ = (current_ + 1) % FrameSlots;
    FrameSlot& slot = slots_[current_];
    // A slot still awaiting its results is not overwritten; this frame goes unmeasured instead.
    measuring_ = !slot.pending;
    if (measuring_) slot.queries.clear();
    // Drops any begin left unmatched, so the new frame's first afterExecute cannot close a query
    // of the previous slot.
    open_ = -1;
}

void PassTiming::endFrame() {
    if (measuring_) slots_[current_].pending = true;
    measuring_ = false;
}

void PassTiming::beforeExecute(int32_t node) {
    if (!measuring_ || !graph_) return;
    const Node* n = graph_->nodes[node];
    // Node types that issue no GPU work get no query, and their afterExecute then finds open_ not
    // matching.
    if (!n || !graph_->nodeTypes[static_cast<int32_t>(n->type)].issuesGpuWork) return;
    beginQuery(node);
}

void PassTiming::beginWindowWork() {
    if (measuring_) beginQuery(WindowWork);
}

void PassTiming::endWindowWork() { afterExecute(WindowWork); }

void PassTiming::beginQuery(int32_t node) {
    FrameSlot& slot = slots_[current_];
    // Each query takes two names, so the n-th query uses pool entries 2n and 2n+1.
    const size_t index = slot.queries.size() * 2;
    slot.queries.push_back({node, takeQuery(slot, index), takeQuery(slot, index + 1)});
    gl.glQueryCounter(slot.queries.back().begin, GL_TIMESTAMP);
    open_ = node;
}

void PassTiming::afterExecute(int32_t node) {
    // Only the open query is closed; an execute that got no begin stamp writes no end.
    if (!measuring_ || open_ != node) return;
    gl.glQueryCounter(slots_[current_].queries.back().end, GL_TIMESTAMP);
    open_ = -1;
}

}  // namespace vantrel::director
