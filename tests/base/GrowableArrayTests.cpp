/*
 * Tests GrowableArray's growth rule, in which the capacity starts at 1 and doubles on the push
 * that would fill the block so one element is always spare, along with zero filling,
 * self-assignment, pushing an element of the array itself and deep copying of the nested arrays in
 * AnimationClip.
 */
#include <gtest/gtest.h>

#include "base/GrowableArray.h"
#include "graph/AnimationNode.h"

namespace vantrel {
namespace {

TEST(GrowableArray, CapacityDoublesWhenAPushWouldFillIt) {
    GrowableArray<int32_t> array;
    // Even an empty array owns a block of one element.
    EXPECT_EQ(array.capacity(), 1u);
    EXPECT_EQ(array.size(), 0);
    // {pushes so far, capacity after them}: the push that would fill the block doubles it.
    const struct {
        int32_t pushes;
        uint32_t capacity;
    } rows[] = {{1, 2}, {2, 4}, {3, 4}, {4, 8}, {7, 8}, {8, 16}};
    int32_t pushed = 0;
    for (const auto& row : rows) {
        while (pushed < row.pushes) array.push(pushed++);
        EXPECT_EQ(array.capacity(), row.capacity) << "after " << row.pushes << " pushes";
        // Size is always below capacity, so one spare element always exists.
        EXPECT_LT(static_cast<uint32_t>(array.size()), array.capacity());
    }
    for (int32_t i = 0; i < array.size(); ++i) EXPECT_EQ(array[i], i);
}

TEST(GrowableArray, ArrayOfZeroElementsGrowsToTwoOnFirstPush) {
    // A zero size still gets a one-element block, like the default array.
    GrowableArray<float> array(0);
    EXPECT_EQ(array.capacity(), 1u);
    array.push(2.5f);
    EXPECT_EQ(array.capacity(), 2u);
    EXPECT_EQ(array[0], 2.5f);
}

TEST(GrowableArray, SizedArrayStartsZeroed) {
    GrowableArray<uint32_t> array(5);
    EXPECT_EQ(array.size(), 5);
    // A sized array gets exactly its size as capacity, with no spare element until the next push.
    EXPECT_EQ(array.capacity(), 5u);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(array[i], 0u);
    // The one spare element of a stamp array is zero too.
    GrowableArray<int32_t> stamps;
    stamps.push(0);
    EXPECT_EQ(stamps.capacity(), 2u);
    // The spare element past the pushed ones reads as zero.
    EXPECT_EQ(stamps.data()[1], 0);
}

TEST(GrowableArray, SelfAssignmentLeavesArrayUnchanged) {
    GrowableArray<int32_t> array;
    for (int32_t i = 0; i < 3; ++i) array.push(10 + i);
    const uint32_t capacity = array.capacity();
    const int32_t* block = array.data();
    // Both assign and operator= are checked with the array as their own source.
    array.assign(array);
    array = array;
    EXPECT_EQ(array.size(), 3);
    EXPECT_EQ(array.capacity(), capacity);
    // The same block stays in place: self-assignment does not free and reallocate it.
    EXPECT_EQ(array.data(), block);
    EXPECT_EQ(array[2], 12);
}

TEST(GrowableArray, PushOfOwnElementSurvivesGrowth) {
    GrowableArray<int32_t> array;
    array.push(7);  // capacity 2, count 1: the next push grows the block
    // The argument refers into the block this push replaces, so the value must be taken before the
    // old block goes.
    array.push(array[0]);
    EXPECT_EQ(array[1], 7);
}

TEST(GrowableArray, CopiedClipOwnsItsChannelsKeysAndValues) {
    AnimationKey key;
    key.time = 1.0f;
    key.values.push(3.0f);
    AnimationChannel channel;
    channel.dimension = 1;
    channel.keys.push(key);
    AnimationClip clip;
    clip.channels.push(channel);

    GrowableArray<AnimationClip> source;
    source.push(clip);
    GrowableArray<AnimationClip> copy(source);
    // Changes are made at all three levels of the copy: a value, a key list and the channel list.
    copy[0].channels[0].keys[0].values[0] = 99.0f;
    copy[0].channels[0].keys.push(key);
    copy[0].channels.push(channel);

    EXPECT_EQ(source[0].channels.size(), 1);
    EXPECT_EQ(source[0].channels[0].keys.size(), 1);
    EXPECT_EQ(source[0].channels[0].keys[0].values[0], 3.0f);
    // Separate value blocks show the copy went down to the innermost arrays.
    EXPECT_NE(source[0].channels[0].keys[0].values.data(), copy[0].channels[0].keys[0].values.data());
}

}  // namespace
}  // namespace vantrel
