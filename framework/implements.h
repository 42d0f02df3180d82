#pragma once
// struct X : implements<X, IFoo, IBar> gives X IUnknown: a reference count,
// QueryInterface over the listed interfaces (and the well-known bases they
// derive from), and a module lock held for as long as X lives.
#include <windows.h>

#include <docobj.h>
#include <ocidl.h>
#include <oleidl.h>
#include <unknwn.h>

#include "framework/com_ptr.h"

#include <atomic>
#include <tuple>
#include <type_traits>
#include <utility>

namespace tav {

// Objects and class-object locks alive in this module; DllCanUnloadNow reads it.
class module {
public:
    static void lock() noexcept { count_.fetch_add(1, std::memory_order_relaxed); }
    static void unlock() noexcept { count_.fetch_sub(1, std::memory_order_relaxed); }
    static long count() noexcept { return count_.load(std::memory_order_relaxed); }

    // The DLL's own handle, recorded by its entry point (resources, type library, path).
    static HINSTANCE instance() noexcept { return instance_; }
    static void set_instance(HINSTANCE h) noexcept { instance_ = h; }

private:
    static inline std::atomic<long> count_{0};
    static inline HINSTANCE instance_ = nullptr;
};

namespace detail {

template <class Base, class... I>
constexpr bool some_derives = (std::is_base_of_v<Base, I> || ...);

// Answers riid with the first listed interface that is riid or derives from it.
template <class Self, class... I>
struct query_table;

template <class Self>
struct query_table<Self> {
    static void* find(Self*, REFIID) noexcept { return nullptr; }
};

template <class Self, class First, class... Rest>
struct query_table<Self, First, Rest...> {
    static void* find(Self* self, REFIID riid) noexcept {
        if (riid == __uuidof(First)) return static_cast<First*>(self);
        return query_table<Self, Rest...>::find(self, riid);
    }
};

// Base through I, or null when I does not derive from Base.
template <class Base, class I, class Self>
Base* as_base(Self* self) noexcept {
    if constexpr (std::is_base_of_v<Base, I>)
        return static_cast<I*>(self);
    else
        return nullptr;
}

// Bases that COM clients ask for by their own IID.
template <class Self, class Base, class... I>
void* find_base(Self* self, REFIID riid) noexcept {
    if constexpr (some_derives<Base, I...>) {
        if (riid == __uuidof(Base)) {
            void* found = nullptr;
            ((found = found ? found : as_base<Base, I>(self)), ...);
            return found;
        }
    }
    return nullptr;
}

}  // namespace detail

template <class Derived, class... Interfaces>
class implements : public Interfaces... {
public:
    implements() noexcept { module::lock(); }
    implements(const implements&) = delete;
    implements& operator=(const implements&) = delete;
    virtual ~implements() { module::unlock(); }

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

    // The object's identity, for code that needs an IUnknown of its own.
    IUnknown* identity() noexcept { return static_cast<first_interface*>(this); }

protected:
    // A derived class may answer more IIDs (return nullptr for none).
    virtual void* query_more(REFIID) noexcept { return nullptr; }

private:
    using first_interface = std::tuple_element_t<0, std::tuple<Interfaces...>>;

    void* find(REFIID riid) noexcept {
        auto* self = static_cast<Derived*>(this);
        if (riid == IID_IUnknown) return identity();
        if (void* p = detail::query_table<Derived, Interfaces...>::find(self, riid)) return p;
        if (void* p = detail::find_base<Derived, IDispatch, Interfaces...>(self, riid)) return p;
        if (void* p = detail::find_base<Derived, IOleWindow, Interfaces...>(self, riid)) return p;
        if (void* p = detail::find_base<Derived, IViewObject, Interfaces...>(self, riid)) return p;
        if (void* p = detail::find_base<Derived, IPersist, Interfaces...>(self, riid)) return p;
        if (void* p = detail::find_base<Derived, IProvideClassInfo, Interfaces...>(self, riid)) return p;
        return query_more(riid);
    }

    std::atomic<ULONG> refs_{1};
};

// A new object; its one initial reference belongs to the returned owner.
template <class T, class... Args>
com_ptr<T> make(Args&&... args) {
    return com_ptr<T>::attach(new T(std::forward<Args>(args)...));
}

}  // namespace tav
