#pragma once
// IDispatch for a dual interface from the module's type library, listed in
// implements<> like an interface (implements<> gives it IUnknown):
//   class control : public implements<control, ..., dual_dispatch<control, _Control>> {
//       // The by-reference parameters its members write (none: {}).
//       static std::span<const dispatch::written_parameter> written_parameters() noexcept;
//   };
// Invoke goes through the interface's vtable type info, after the arguments
// have been brought to the declared types (see dispatch_arguments.h). A member
// that fails with error information reaches the caller as DISP_E_EXCEPTION
// with that information in EXCEPINFO.
#include <windows.h>

#include <oaidl.h>

#include "framework/dispatch_arguments.h"
#include "framework/implements.h"

#include <span>

namespace tav {
namespace dispatch {

HRESULT type_info_count(REFIID dual, UINT* count) noexcept;
HRESULT type_info(REFIID dual, UINT index, ITypeInfo** out) noexcept;
HRESULT ids_of_names(REFIID dual, REFIID riid, LPOLESTR* names, UINT count, DISPID* ids) noexcept;
HRESULT invoke(REFIID dual, void* instance, std::span<const written_parameter> written, DISPID member, REFIID riid,
               WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception, UINT* arg_error) noexcept;

}  // namespace dispatch

template <class Derived, class Dual>
class dual_dispatch : public interface_set<Derived, Dual> {
public:
    HRESULT GetTypeInfoCount(inside, UINT* count) {
        return dispatch::type_info_count(__uuidof(Dual), count);
    }
    HRESULT GetTypeInfo(inside, UINT index, LCID, ITypeInfo** out) {
        return dispatch::type_info(__uuidof(Dual), index, out);
    }
    HRESULT GetIDsOfNames(inside, REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
        return dispatch::ids_of_names(__uuidof(Dual), riid, names, count, ids);
    }
    HRESULT Invoke(inside, DISPID member, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* arg_error) {
        return dispatch::invoke(__uuidof(Dual), static_cast<Dual*>(this), Derived::written_parameters(), member, riid,
                                flags, params, result, exception, arg_error);
    }

protected:
    dual_dispatch() noexcept = default;
    ~dual_dispatch() = default;
};

}  // namespace tav
