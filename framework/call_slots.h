#pragma once
// A fixed number of value-initialised elements for the length of one call:
// up to N live inside the object (so in the caller's frame), more on the heap.
//
//   call_slots<VARIANT, 8> slots;
//   VARIANT* v = slots.make(count);  // throws std::bad_alloc beyond N
#include <array>
#include <cstddef>
#include <memory>

namespace tav {

template <class T, size_t N>
class call_slots {
public:
    call_slots() = default;
    call_slots(const call_slots&) = delete;
    call_slots& operator=(const call_slots&) = delete;

    // count fresh elements; what an earlier make handed out is gone.
    T* make(size_t count) {
        if (count <= N) {
            heap_.reset();
            for (size_t i = 0; i < count; ++i) inline_[i] = T{};
            data_ = inline_.data();
        } else {
            heap_ = std::make_unique<T[]>(count);
            data_ = heap_.get();
        }
        return data_;
    }

    T* data() noexcept { return data_; }
    T& operator[](size_t i) noexcept { return data_[i]; }

private:
    std::array<T, N> inline_{};
    std::unique_ptr<T[]> heap_;
    T* data_ = inline_.data();
};

}  // namespace tav
