#pragma once
// One owner for every handle that is given back by a single call: a Traits
// type names the handle, its "none" value and how it is closed; the owner
// does the rest (move, reset, detach), the same way for each kind.
#include <windows.h>

#include <utility>

namespace tav {

// Traits for the common case: none is a null handle, Close gives it back.
template <class Handle, auto Close>
struct closed_by {
    using handle = Handle;
    static Handle none() noexcept { return nullptr; }
    static bool valid(Handle h) noexcept { return h != nullptr; }
    static void close(Handle h) noexcept { Close(h); }
};

template <class Traits>
class unique_handle {
public:
    using handle = typename Traits::handle;

    unique_handle() noexcept = default;
    explicit unique_handle(handle h) noexcept : h_(h) {}
    unique_handle(unique_handle&& other) noexcept : h_(other.detach()) {}
    unique_handle& operator=(unique_handle&& other) noexcept {
        if (this != &other) reset(other.detach());
        return *this;
    }
    unique_handle(const unique_handle&) = delete;
    unique_handle& operator=(const unique_handle&) = delete;
    ~unique_handle() { reset(); }

    handle get() const noexcept { return h_; }
    explicit operator bool() const noexcept { return Traits::valid(h_); }
    [[nodiscard]] handle detach() noexcept { return std::exchange(h_, Traits::none()); }
    // For an out-parameter: closes what is held first.
    handle* put() noexcept {
        reset();
        return &h_;
    }
    void reset(handle h = Traits::none()) noexcept {
        const handle old = std::exchange(h_, h);
        if (Traits::valid(old) && old != h) Traits::close(old);
    }

private:
    handle h_ = Traits::none();
};

// A file from CreateFile, whose failure value is INVALID_HANDLE_VALUE.
struct file_traits {
    using handle = HANDLE;
    static HANDLE none() noexcept { return INVALID_HANDLE_VALUE; }
    static bool valid(HANDLE h) noexcept { return h != INVALID_HANDLE_VALUE && h != nullptr; }
    static void close(HANDLE h) noexcept { CloseHandle(h); }
};
using unique_file = unique_handle<file_traits>;

}  // namespace tav
