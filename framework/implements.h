#pragma once
// struct X : implements<X, IFoo, IBar> gives X IUnknown: a reference count,
// QueryInterface over the listed interfaces and every base they derive from,
// and a module lock held for as long as X lives. Each listed interface comes
// with its entries<> (boundary.h): X implements the members they call.
#include <windows.h>

#include <docobj.h>
#include <ocidl.h>
#include <oleidl.h>
#include <unknwn.h>

#include "framework/com_ptr.h"
#include "framework/framework_entries.h"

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

// The interface a COM interface derives from: QueryInterface answers every
// IID along a listed interface's chain of bases. Left alone it is IDispatch for
// the interfaces that derive from it (automation and dual interfaces, whose
// headers are generated or the SDK's) and IUnknown for the rest; an interface
// with any other base names it here.
template <class Interface>
struct interface_base {
    using type = std::conditional_t<std::is_base_of_v<IDispatch, Interface> && !std::is_same_v<IDispatch, Interface>,
                                    IDispatch, IUnknown>;
};
template <> struct interface_base<IOleInPlaceObject> { using type = IOleWindow; };
template <> struct interface_base<IOleInPlaceActiveObject> { using type = IOleWindow; };
template <> struct interface_base<IOleInPlaceSite> { using type = IOleWindow; };
template <> struct interface_base<IViewObject2> { using type = IViewObject; };
template <> struct interface_base<IPersistStreamInit> { using type = IPersist; };
template <> struct interface_base<IPersistPropertyBag> { using type = IPersist; };
template <> struct interface_base<IPersistStorage> { using type = IPersist; };
template <> struct interface_base<IProvideClassInfo2> { using type = IProvideClassInfo; };

template <class... Interfaces>
struct interface_list {};

// A base class of implements<> that implements several interfaces for it (all
// but IUnknown) and says which: class part : public interface_set<part, IFoo, IBar>.
// Impl implements the members the interfaces' entries<> call.
template <class Impl, class... Interfaces>
class interface_set : public entries_of<Interfaces, Impl>... {
public:
    using interfaces = interface_list<Interfaces...>;

protected:
    interface_set() noexcept = default;
    ~interface_set() = default;

    // The same IUnknown that implements<> answers (its first interface).
    IUnknown* identity() noexcept { return static_cast<first*>(this); }

private:
    using first = std::tuple_element_t<0, std::tuple<Interfaces...>>;
};

#ifndef TAV_LIBRARY_CODE
// Outside the library alone (test doubles): interfaces a class implements
// itself, with no boundary, listed in implements<> as unguarded<IFoo, IBar>.
template <class... Interfaces>
class unguarded : public Interfaces... {
public:
    using interfaces = interface_list<Interfaces...>;

protected:
    unguarded() noexcept = default;
    ~unguarded() = default;
};
#endif

namespace detail {

// The interfaces a listed base stands for: itself, or an interface_set's.
template <class Listed>
struct interfaces_of {
    using type = interface_list<Listed>;
};
template <class Listed>
    requires requires { typename Listed::interfaces; }
struct interfaces_of<Listed> {
    using type = typename Listed::interfaces;
};

template <class... Lists>
struct joined;
template <class... I>
struct joined<interface_list<I...>> {
    using type = interface_list<I...>;
};
template <class... I, class... J, class... Rest>
struct joined<interface_list<I...>, interface_list<J...>, Rest...> : joined<interface_list<I..., J...>, Rest...> {};

template <class... Listed>
using all_interfaces = typename joined<typename interfaces_of<Listed>::type...>::type;

// The base implements<> derives from for a listed class: a set as it is, an
// interface through its entries.
template <class Listed, class Derived>
struct listed_base {
    using type = entries_of<Listed, Derived>;
};
template <class Listed, class Derived>
    requires requires { typename Listed::interfaces; }
struct listed_base<Listed, Derived> {
    using type = Listed;
};

template <class List>
struct first_of;
template <class First, class... Rest>
struct first_of<interface_list<First, Rest...>> {
    using type = First;
};

// riid on the chain from I down to (not including) IUnknown, or null.
template <class I>
void* along_chain(I* p, REFIID riid) noexcept {
    if constexpr (std::is_same_v<I, IUnknown>) {
        return nullptr;
    } else {
        using base = typename interface_base<I>::type;
        static_assert(std::is_base_of_v<base, I> && !std::is_same_v<base, I>,
                      "interface_base must name a base of the interface");
        if (riid == __uuidof(I)) return p;
        return along_chain<base>(static_cast<base*>(p), riid);
    }
}

// The first listed interface whose chain holds riid answers it.
template <class Self, class... I>
void* find(Self* self, REFIID riid, interface_list<I...>) noexcept {
    void* found = nullptr;
    ((found = found ? found : along_chain<I>(static_cast<I*>(self), riid)), ...);
    return found;
}

}  // namespace detail

// Held from before the object's bases are made until after they are gone.
struct module_reference {
    module_reference() noexcept { module::lock(); }
    ~module_reference() { module::unlock(); }
    module_reference(const module_reference&) = delete;
    module_reference& operator=(const module_reference&) = delete;
};

// Listed are COM interfaces (Derived implements what their entries<> call), or
// interface_set classes that implement some for Derived; arguments of the
// constructor go to the first listed class.
template <class Derived, class... Listed>
class implements : private module_reference, public detail::listed_base<Listed, Derived>::type... {
public:
    implements() = default;
    template <class First, class... Rest>
    explicit implements(First&& first, Rest&&... rest)
        : first_listed(std::forward<First>(first), std::forward<Rest>(rest)...) {}
    implements(const implements&) = delete;
    implements& operator=(const implements&) = delete;
    virtual ~implements() = default;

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
    using interfaces = detail::all_interfaces<Listed...>;
    using first_interface = typename detail::first_of<interfaces>::type;
    using first_listed = typename detail::listed_base<std::tuple_element_t<0, std::tuple<Listed...>>, Derived>::type;

    void* find(REFIID riid) noexcept {
        if (riid == IID_IUnknown) return identity();
        if (void* p = detail::find(static_cast<Derived*>(this), riid, interfaces{})) return p;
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
