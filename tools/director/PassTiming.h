#pragma once
#include <cstdint>
#include <vector>

#include "graph/DemoGraph.h"

namespace vantrel::director {

// GPU time of one pass node, averaged over the frames measured lately.
struct PassTime {
    int32_t node = 0;
    double ms = 0;
};

// Times the GPU work of every node execute that issues any, with timestamp queries
// around it. Each frame's queries live in a ring of FrameSlots frames and are read only
// once the driver reports the frame's last one available, so measuring never waits for
// the GPU; a frame whose slot is still busy goes unmeasured.
class PassTiming final : public ExecuteObserver {
public:
    static constexpr int FrameSlots = 4;

    PassTiming() = default;
    ~PassTiming() override;
    PassTiming(const PassTiming&) = delete;
    PassTiming& operator=(const PassTiming&) = delete;

    // The graph whose executes it is told of (set as its observer by the owner); its node
    // types tell which execute issues GPU work.
    void watch(const DemoGraph* graph);
    // Around one graph frame.
    void beginFrame();
    void endFrame();

    void beforeExecute(int32_t node) override;
    void afterExecute(int32_t node) override;
    // Around the window's own drawing after the graph's frame (the picture copy and the
    // panels), which is timed apart from the passes; before endFrame.
    void beginWindowWork();
    void endWindowWork();

    // The passes of the latest frame read back, largest first.
    const std::vector<PassTime>& passes() const { return passes_; }
    // Their sum, and how many frames have been read back so far.
    double totalMs() const { return totalMs_; }
    // The window's own drawing in the latest frame read back.
    double windowMs() const { return windowMs_; }
    int64_t framesRead() const { return framesRead_; }

private:
    struct Query {
        int32_t node;
        uint32_t begin;
        uint32_t end;
    };
    struct FrameSlot {
        std::vector<Query> queries;
        std::vector<uint32_t> pool;  // query names, reused
        bool pending = false;        // issued, not read back yet
    };
    static constexpr int32_t WindowWork = -2;  // the node of the window's own queries

    void readBack(FrameSlot& slot);
    void beginQuery(int32_t node);
    uint32_t takeQuery(FrameSlot& slot, size_t index);

    const DemoGraph* graph_ = nullptr;
    FrameSlot slots_[FrameSlots];
    int current_ = 0;
    bool measuring_ = false;  // the current frame has a free slot
    int32_t open_ = -1;       // node whose begin query was issued
    std::vector<PassTime> passes_;
    double totalMs_ = 0;
    double windowMs_ = 0;
    int64_t framesRead_ = 0;
};

}  // namespace vantrel::director
