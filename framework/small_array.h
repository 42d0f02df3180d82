#pragma once
// A run of values whose count is known only at run time, kept in the object
// itself while it fits in local_count, on the heap beyond. Only the values in
// use are ever constructed, so an unused room costs nothing.
//
//   small_array<VARIANT, 8> passed;
//   passed.assign(count);   // count values, each value-initialised
#include <cstddef>
#include <memory>
#include <type_traits>

namespace tav {

template <class T, std::size_t local_count>
class small_array {
    // assign() would leak a heap run if constructing a value could throw.
    static_assert(std::is_nothrow_default_constructible_v<T>);

public:
    small_array() noexcept = default;
    small_array(const small_array&) = delete;
    small_array& operator=(const small_array&) = delete;
    ~small_array() { clear(); }

    // Replaces the values with count new ones, each T{}. Throws std::bad_alloc.
    void assign(std::size_t count) {
        clear();
        T* first = count <= local_count ? reinterpret_cast<T*>(room_) : std::allocator<T>().allocate(count);
        std::uninitialized_value_construct_n(first, count);
        data_ = first;
        size_ = count;
    }

    void clear() noexcept {
        std::destroy_n(data_, size_);
        if (data_ != reinterpret_cast<T*>(room_)) std::allocator<T>().deallocate(data_, size_);
        data_ = reinterpret_cast<T*>(room_);
        size_ = 0;
    }

    T* data() noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }
    T& operator[](std::size_t i) noexcept { return data_[i]; }
    const T& operator[](std::size_t i) const noexcept { return data_[i]; }

private:
    alignas(T) std::byte room_[local_count * sizeof(T)];
    T* data_ = reinterpret_cast<T*>(room_);
    std::size_t size_ = 0;
};

}  // namespace tav
