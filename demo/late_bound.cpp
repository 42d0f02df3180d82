#include "demo/late_bound.h"

#include "demo/errors.h"

#include <algorithm>
#include <vector>

namespace tav::demo {

HRESULT invoke_by_name(IDispatch* object, const wchar_t* name, WORD flags, std::initializer_list<VARIANT> arguments,
                       unique_variant* result) noexcept {
    return guarded([&] {
        if (!object) return raise(E_POINTER, L"There is no object to call");
        DISPID id = DISPID_UNKNOWN;
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        TAV_DEMO_RETURN_IF_FAILED(
            propagate([&] { return object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id); }));
        // DISPPARAMS holds the arguments last to first.
        std::vector<VARIANT> reversed(arguments.begin(), arguments.end());
        std::reverse(reversed.begin(), reversed.end());
        DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        EXCEPINFO info{};
        unique_variant ignored;
        const HRESULT hr = propagate(info, [&] {
            return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                  result ? result->put() : ignored.put(), &info, nullptr);
        });
        return FAILED(hr) ? hr : S_OK;
    });
}

}  // namespace tav::demo
