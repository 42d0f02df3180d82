#include "demo/simulator_controller.h"

#include "demo/errors.h"
#include "demo/late_bound.h"

namespace tav::demo {
namespace {

VARIANT long_argument(long value) noexcept {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_I4;
    V_I4(&v) = value;
    return v;
}

// The BSTR stays owned by the caller's unique_bstr.
VARIANT text_argument(const unique_bstr& text) noexcept {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = text.get();
    return v;
}

}  // namespace

simulator_controller simulator_controller::find() noexcept {
    simulator_controller found;
    CLSID clsid{};
    if (FAILED(CLSIDFromProgID(L"tavsim.Controller", &clsid))) return found;
    CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, found.controller_.put_void());
    return found;
}

HRESULT simulator_controller::reset() noexcept {
    return invoke_by_name(controller_.get(), L"Reset", DISPATCH_METHOD, {});
}

HRESULT simulator_controller::add_reader(const std::wstring& serial) noexcept {
    return guarded([&] {
        const unique_bstr text(serial);
        return invoke_by_name(controller_.get(), L"AddReader", DISPATCH_METHOD, {text_argument(text)});
    });
}

HRESULT simulator_controller::autoplay_pause(long milliseconds) noexcept {
    return invoke_by_name(controller_.get(), L"AutoPlayPause", DISPATCH_METHOD, {long_argument(milliseconds)});
}

HRESULT simulator_controller::autoplay(const std::wstring& script) noexcept {
    return guarded([&] {
        const unique_bstr text(script);
        return invoke_by_name(controller_.get(), L"AutoPlay", DISPATCH_METHOD, {text_argument(text)});
    });
}

HRESULT simulator_controller::playing(bool& playing) noexcept {
    unique_variant answer;
    TAV_DEMO_RETURN_IF_FAILED(invoke_by_name(controller_.get(), L"Playing", DISPATCH_PROPERTYGET, {}, &answer));
    TAV_DEMO_RETURN_IF_FAILED(VariantChangeType(answer.addr(), answer.addr(), 0, VT_BOOL));
    playing = V_BOOL(&answer.get()) != VARIANT_FALSE;
    return S_OK;
}

HRESULT simulator_controller::template_hex(long finger, std::wstring& hex) noexcept {
    return guarded([&] {
        unique_variant answer;
        TAV_DEMO_RETURN_IF_FAILED(
            invoke_by_name(controller_.get(), L"TemplateHex", DISPATCH_METHOD, {long_argument(finger)}, &answer));
        TAV_DEMO_RETURN_IF_FAILED(VariantChangeType(answer.addr(), answer.addr(), 0, VT_BSTR));
        hex = unique_bstr::view_of(V_BSTR(&answer.get()));
        return S_OK;
    });
}

HRESULT simulator_controller::live_objects(long& count) noexcept {
    unique_variant answer;
    TAV_DEMO_RETURN_IF_FAILED(invoke_by_name(controller_.get(), L"LiveObjects", DISPATCH_PROPERTYGET, {}, &answer));
    TAV_DEMO_RETURN_IF_FAILED(VariantChangeType(answer.addr(), answer.addr(), 0, VT_I4));
    count = V_I4(&answer.get());
    return S_OK;
}

}  // namespace tav::demo
