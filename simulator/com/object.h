#pragma once
// struct X : com_object<X, IFoo, IBar> gives X its IUnknown: a reference
// count, QueryInterface over the listed interfaces (and IDispatch, through the
// first of them that derives from it), and a lock on the DLL for as long as X
// lives.
#include <windows.h>

#include <oaidl.h>

#include "simulator/com/com_ptr.h"

#include <atomic>
#include <tuple>
#include <type_traits>
#include <utility>

namespace tav::sim {

// What DllCanUnloadNow and the window class need of the DLL.
class module {
public:
    static void lock() noexcept { count_.fetch_add(1, std::memory_order_relaxed); }
    static void unlock() noexcept { count_.fetch_sub(1, std::memory_order_relaxed); }
    // Objects and class-object locks alive.
    static long count() noexcept { return count_.load(std::memory_order_relaxed); }

    static HINSTANCE instance() noexcept { return instance_; }
    static void set_instance(HINSTANCE h) noexcept { instance_ = h; }

private:
    static inline std::atomic<long> count_{0};
    static inline HINSTANCE instance_ = nullptr;
};

template <class Derived, class... Interfaces>
class com_object : public Interfaces... {
public:
    com_object() noexcept { module::lock(); }
    com_object(const com_object&) = delete;
    com_object& operator=(const com_object&) = delete;
    virtual ~com_object() { module::unlock(); }

    STDMETHODIMP QueryInterface(REFIID riid, void** out) noexcept override {
        if (!out) return E_POINTER;
        *out = find(riid);
        if (!*out) return E_NOINTERFACE;
        static_cast<IUnknown*>(*out)->AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() noexcept override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() noexcept override {
        const ULONG left = --refs_;
        if (left == 0) delete static_cast<Derived*>(this);
        return left;
    }

    // The object's identity: its IUnknown.
    IUnknown* identity() noexcept { return static_cast<first_interface*>(this); }

protected:
    // A derived class may answer more IIDs (nullptr for none).
    virtual void* query_more(REFIID) noexcept { return nullptr; }

private:
    using first_interface = std::tuple_element_t<0, std::tuple<Interfaces...>>;

    template <class I>
    void* as_dispatch() noexcept {
        if constexpr (std::is_base_of_v<IDispatch, I>)
            return static_cast<IDispatch*>(static_cast<I*>(static_cast<Derived*>(this)));
        else
            return nullptr;
    }

    void* find(REFIID riid) noexcept {
        if (riid == IID_IUnknown) return identity();
        auto* self = static_cast<Derived*>(this);
        void* found = nullptr;
        ((found = found ? found : (riid == __uuidof(Interfaces) ? static_cast<Interfaces*>(self) : nullptr)), ...);
        if (!found && riid == IID_IDispatch) ((found = found ? found : as_dispatch<Interfaces>()), ...);
        return found ? found : query_more(riid);
    }

    std::atomic<ULONG> refs_{1};
};

// A new object; its one initial reference belongs to the returned owner.
template <class T, class... Args>
com_ptr<T> make(Args&&... args) {
    return com_ptr<T>::attach(new T(std::forward<Args>(args)...));
}

}  // namespace tav::sim
