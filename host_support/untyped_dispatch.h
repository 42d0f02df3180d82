#pragma once
// IDispatch for a host's own objects (event sinks, stand-ins a test hands a
// control): no type information, and names, if any, from the class's own
// table:
//
//   struct answer final : untyped_dispatch<answer> {
//       static std::span<const dispatch_name> names() noexcept { return table; }
//       STDMETHODIMP Invoke(...) noexcept override;
//   };
//
// It uses nothing of the controls' code, not even their IUnknown: the tests
// and the demo host watch the controls with it, so a fault in the controls'
// QueryInterface, reference counting or dispatch must not sit in it too.
#include <windows.h>

#include <oaidl.h>

#include <atomic>
#include <span>
#include <string_view>

namespace tav::host {

struct dispatch_name {
    std::wstring_view name;
    DISPID id;
};

// IUnknown and IDispatch are the object's one IDispatch; each of More (which
// derive from IUnknown) answers its own IID; query_more answers IIDs known
// only at run time, such as the event interface a connection point asks for.
// The object starts with one reference, which belongs to whoever made it.
template <class Derived, class... More>
class untyped_dispatch : public IDispatch, public More... {
public:
    untyped_dispatch() noexcept = default;
    untyped_dispatch(const untyped_dispatch&) = delete;
    untyped_dispatch& operator=(const untyped_dispatch&) = delete;

    STDMETHODIMP QueryInterface(REFIID riid, void** out) noexcept override {
        if (!out) return E_POINTER;
        *out = find(riid);
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() noexcept override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() noexcept override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    STDMETHODIMP GetTypeInfoCount(UINT* count) noexcept override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) noexcept override {
        if (info) *info = nullptr;
        return DISP_E_BADINDEX;  // there are none to index
    }
    // Only a member's name is looked up (case-blind, as automation does); names
    // of arguments are unknown.
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) noexcept override {
        if (count && (!names || !ids)) return E_POINTER;
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        if (!count || !names[0]) return DISP_E_UNKNOWNNAME;
        for (const dispatch_name& entry : Derived::names()) {
            if (CompareStringOrdinal(names[0], -1, entry.name.data(), static_cast<int>(entry.name.size()), TRUE) !=
                CSTR_EQUAL)
                continue;
            ids[0] = entry.id;
            return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
        }
        return DISP_E_UNKNOWNNAME;
    }

    // A class without a table of its own has no names.
    static std::span<const dispatch_name> names() noexcept { return {}; }

    // The object's IUnknown, for code that needs one of its own.
    IUnknown* identity() noexcept { return static_cast<IDispatch*>(this); }

protected:
    virtual ~untyped_dispatch() = default;

    // More IIDs a derived class answers (nullptr for none).
    virtual void* query_more(REFIID) noexcept { return nullptr; }

private:
    void* find(REFIID riid) noexcept {
        if (riid == IID_IUnknown || riid == IID_IDispatch) return static_cast<IDispatch*>(this);
        void* found = nullptr;
        ((found = found ? found : riid == __uuidof(More) ? static_cast<More*>(this) : nullptr), ...);
        return found ? found : query_more(riid);
    }

    std::atomic<ULONG> refs_{1};
};

}  // namespace tav::host
