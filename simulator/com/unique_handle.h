#pragma once
// Owner of one handle that a single call gives back: Close(h) when it goes.
// A null handle is none.
#include <utility>

namespace tav::sim {

template <class Handle, auto Close>
class unique_handle {
public:
    unique_handle() noexcept = default;
    explicit unique_handle(Handle h) noexcept : h_(h) {}
    unique_handle(const unique_handle&) = delete;
    unique_handle& operator=(const unique_handle&) = delete;
    ~unique_handle() { reset(); }

    Handle get() const noexcept { return h_; }
    explicit operator bool() const noexcept { return h_ != nullptr; }
    // Closes what is held, then hands out the slot for an out-parameter.
    Handle* put() noexcept {
        reset();
        return &h_;
    }
    [[nodiscard]] Handle detach() noexcept { return std::exchange(h_, nullptr); }
    void reset() noexcept {
        if (Handle old = std::exchange(h_, nullptr)) Close(old);
    }

private:
    Handle h_ = nullptr;
};

}  // namespace tav::sim
