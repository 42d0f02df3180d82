#pragma once
// The library's error boundary, by the way an entry point is declared.
//
// Whatever a host, a container or the SDK can call (an interface method, a
// window message, an export) is declared once, in an entries<> class below
// or with TAV_EXPORT, and each such declaration runs its body through enter():
// inside guarded(), so no exception ever reaches the caller, and with an
// `inside` in hand. The body is an ordinary member of the implementing class,
// of the same name, taking `inside` first:
//
//   template <class Impl>
//   class entries<_RegTav, Impl> : public _RegTav {
//       TAV_ENTRY(Run, (), ())
//       TAV_ENTRY(SetPriority, (LONG* pPro), (pPro))
//   };
//   class reg_tav : public control<reg_tav, _RegTav> {
//       HRESULT Run(inside);              // may throw: a face lookup, an allocation
//       HRESULT SetPriority(inside, LONG* pPro);
//   };
//
// Why it cannot be bypassed:
// - the ABI methods are `final`: an implementing class that declares its own
//   (same name and parameters) does not compile;
// - an `inside` is made only by enter(): a body cannot be called from outside
//   a boundary, and needs no wrapper of its own;
// - implements<> lists entries<>, never a bare interface, for every interface
//   of the library (entries_of<> below), and an interface without entries<>
//   does not compile. Only IUnknown is implements<>' own (no step can throw).
#include <windows.h>

#include "framework/error.h"
#include "framework/fault_seam.h"

namespace tav {

// Proof that the caller runs inside the boundary; only enter() makes one.
class inside {
    constexpr inside() noexcept = default;
    template <class Body>
    friend HRESULT enter(Body&& body) noexcept;
};

// Runs body(inside) at an entry point: a failure reaches the caller as its
// HRESULT with error information (see guarded() in error.h).
template <class Body>
HRESULT enter(Body&& body) noexcept {
    return guarded([&]() -> HRESULT {
        TAV_FAULT_SEAM();
        return body(inside{});
    });
}

// The same for a window procedure, whose caller expects no HRESULT: a message
// whose handler fails gets the default processing instead.
template <class Body>
LRESULT enter_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam, Body&& body) noexcept {
    LRESULT result = 0;
    const HRESULT hr = enter([&](inside in) -> HRESULT {
        result = body(in);
        return S_OK;
    });
    return SUCCEEDED(hr) ? result : DefWindowProcW(window, message, wparam, lparam);
}

// The ABI of Interface for Impl: one TAV_ENTRY per method of Interface and of
// each base up to IUnknown. Declared for each interface the library serves
// (framework/framework_entries.h, and the controls' own headers).
template <class Interface, class Impl>
class entries;

// What implements<> derives from for a listed COM interface.
template <class Interface, class Impl>
using entries_of = entries<Interface, Impl>;

namespace detail {
template <class Impl, class Self>
Impl& implementation(Self* self) noexcept {
    return static_cast<Impl&>(*self);
}
}  // namespace detail

}  // namespace tav

#define TAV_ENTRY_FORWARD(...) in_ __VA_OPT__(, ) __VA_ARGS__

// Inside an entries<Interface, Impl>: the ABI method name(parameters), final,
// calling Impl's name(inside, arguments) through the boundary.
#define TAV_ENTRY(name, parameters, arguments)                                     \
    STDMETHODIMP name parameters noexcept final {                                  \
        return ::tav::enter([&](::tav::inside in_) -> HRESULT {                    \
            return ::tav::detail::implementation<Impl>(this).name(TAV_ENTRY_FORWARD arguments); \
        });                                                                        \
    }
