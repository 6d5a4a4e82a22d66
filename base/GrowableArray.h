#pragma once
#include <cstdint>
#include <new>
#include <type_traits>

#include "base/Heap.h"

namespace vantrel {

// A list over a zero-filled heap block. A constructed array always owns a block
// (capacity >= 1), and a push that would fill the last free element first doubles the
// capacity, so after every push count < capacity: a node's stamp arrays, given one
// element at construction, can hold a second without growing. Records are copied deeply.
// Element access is not bounds-checked.
template <typename T>
class GrowableArray {
public:
    GrowableArray() { reserve(1); }
    // n zero (or default-constructed) elements.
    explicit GrowableArray(int32_t n) {
        reserve(n > 1 ? static_cast<uint32_t>(n) : 1u);
        count_ = n;
    }
    GrowableArray(const GrowableArray& other) {
        reserve(other.count_ > 1 ? static_cast<uint32_t>(other.count_) : 1u);
        assign(other);
    }
    GrowableArray& operator=(const GrowableArray& other) {
        assign(other);
        return *this;
    }
    ~GrowableArray() { releaseBlock(data_, capacity_); }

    int32_t size() const { return count_; }
    uint32_t capacity() const { return capacity_; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](int32_t i) { return data_[i]; }
    const T& operator[](int32_t i) const { return data_[i]; }

    // Callers may set the count directly within the capacity.
    void setCount(int32_t n) { count_ = n; }

    void push(const T& value) {
        if (static_cast<int64_t>(count_) + 1 >= static_cast<int64_t>(capacity_)) {
            T copy = value;  // value may live in the block that reserve replaces
            reserve(2 * capacity_);
            data_[count_++] = copy;
            return;
        }
        data_[count_++] = value;
    }

    void reserve(uint32_t n) {
        if (capacity_ >= n) return;
        const std::uint64_t bytes = static_cast<std::uint64_t>(n) * sizeof(T);
        T* block = static_cast<T*>(heapAllocate(static_cast<std::size_t>(bytes)));
        if constexpr (!std::is_trivially_default_constructible_v<T>) {
            for (uint32_t i = 0; i < n; ++i) new (block + i) T();
        }
        for (int32_t i = 0; i < count_; ++i) block[i] = data_[i];
        releaseBlock(data_, capacity_);
        data_ = block;
        capacity_ = n;
    }

    void assign(const GrowableArray& other) {
        if (data_ == other.data_) return;
        count_ = 0;
        reserve(static_cast<uint32_t>(other.count_ > 0 ? other.count_ : 0));
        for (int32_t i = 0; i < other.count_; ++i) push(other.data_[i]);
    }

private:
    static void releaseBlock(T* block, uint32_t capacity) {
        if (!block) return;
        if constexpr (!std::is_trivially_destructible_v<T>) {
            for (uint32_t i = 0; i < capacity; ++i) block[i].~T();
        }
        heapRelease(block);
    }

    T* data_ = nullptr;
    int32_t count_ = 0;
    uint32_t capacity_ = 0;
};

}  // namespace vantrel
