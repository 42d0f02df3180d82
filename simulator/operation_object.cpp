#include "simulator/operation_object.h"

#include "simulator/com/values.h"
#include "simulator/controller_interface.h"
#include "simulator/described_start.h"
#include "simulator/failure.h"
#include "simulator/log_text.h"
#include "simulator/playback.h"

#include <string>

namespace tav::sim {

operation_core::operation_core(IUnknown& owner, IConnectionPointContainer& container, const IID& source)
    : events_(owner, container, source), number_(the_state().add_operation(this)) {}

operation_core::~operation_core() {
    stop_playback(number_);
    the_state().remove_operation(number_);
}

HRESULT operation_core::start(const VARIANT& options, LONG* result) noexcept {
    try {
        the_state().record(L"Start " + describe(options));
    } catch (...) {
    }
    if (result) *result = 0;
    TAV_SIM_RETURN_IF_FAILED(prepared_failure(L"Start"));
    if (!the_state().autoplay.empty()) return play(number_, the_state().autoplay);
    if (const auto described = take_described_operation()) return play(number_, described->steps, described->pause_ms);
    return S_OK;
}

HRESULT operation_core::set_priority(LONG priority, LONG window, LONG* result) noexcept {
    try {
        the_state().record(L"Priority " + std::to_wstring(priority) + L" " +
                           hwnd_in_log(reinterpret_cast<HWND>(static_cast<LONG_PTR>(window))));
    } catch (...) {
    }
    if (result) *result = 0;
    TAV_SIM_RETURN_IF_FAILED(prepared_failure(L"Priority"));
    if (priority < 1 || priority > 3) return fail(E_INVALIDARG, L"The priority must be 1, 2 or 3");
    return S_OK;
}

HRESULT operation_core::invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info) noexcept {
    if (result) VariantInit(result);
    if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
    LONG answer = 0;
    HRESULT hr = DISP_E_MEMBERNOTFOUND;
    if (id == 1) {
        const VARIANT* options = argument_at(params, 0);
        hr = start(options ? *options : unique_variant::missing().get(), &answer);
    } else if (id == 2) {
        const VARIANT* priority = argument_at(params, 0);
        const VARIANT* window = argument_at(params, 1);
        if (!priority || !window) return DISP_E_BADPARAMCOUNT;
        unique_variant p;
        unique_variant w;
        if (FAILED(VariantChangeType(p.put(), const_cast<VARIANT*>(priority), 0, VT_I4)) ||
            FAILED(VariantChangeType(w.put(), const_cast<VARIANT*>(window), 0, VT_I4)))
            return fail_invoke(info, DISP_E_TYPEMISMATCH, L"SetPriority takes two numbers");
        hr = set_priority(V_I4(&p.get()), V_I4(&w.get()), &answer);
    }
    if (SUCCEEDED(hr) && result) {
        V_VT(result) = VT_I4;
        V_I4(result) = answer;
    }
    return to_invoke(info, hr);
}

}  // namespace tav::sim
