#pragma once
// An exclusive lock over a slim reader/writer lock. It is constant-initialised
// and needs no destruction, so a lock at namespace scope is ready before any
// code runs and costs no guard or thread library (std::mutex brings both).
//
//   constinit srw_lock lock;
//   const srw_lock::hold held(lock);
#include <windows.h>

namespace tav {

class srw_lock {
public:
    constexpr srw_lock() noexcept = default;
    srw_lock(const srw_lock&) = delete;
    srw_lock& operator=(const srw_lock&) = delete;

    void lock() noexcept { AcquireSRWLockExclusive(&lock_); }
    void unlock() noexcept { ReleaseSRWLockExclusive(&lock_); }

    class hold {
    public:
        explicit hold(srw_lock& lock) noexcept : lock_(lock) { lock_.lock(); }
        hold(const hold&) = delete;
        hold& operator=(const hold&) = delete;
        ~hold() { lock_.unlock(); }

    private:
        srw_lock& lock_;
    };

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
};

}  // namespace tav
