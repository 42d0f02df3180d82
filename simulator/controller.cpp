#include "simulator/controller.h"

#include "sdk/identifiers.h"
#include "simulator/com/values.h"
#include "simulator/events.h"
#include "simulator/failure.h"
#include "simulator/playback.h"
#include "simulator/sample_image.h"
#include "simulator/state.h"
#include "simulator/template_bytes.h"

#include <cstring>
#include <string>

namespace tav::sim {
namespace {

constexpr std::wstring_view failing_calls[] = {
    L"CreateReaderList", L"CreateEnrollmentOp", L"CreateVerifyCaptureOp", L"CreateTemplate", L"CreateMatcher",
    L"Start", L"Priority", L"Export", L"Import", L"SecurityLevel", L"Compare", L"Enumerate", L"Serial",
    L"PictureOrientation", L"PictureWidth", L"PictureHeight", L"Picture", L"Advise",
};

struct made_class {
    std::wstring_view name;
    const CLSID* clsid;
};
constexpr made_class made_classes[] = {
    {L"ReaderList", &sdk::clsid_reader_list}, {L"EnrollmentOp", &sdk::clsid_enrollment_op},
    {L"VerifyCaptureOp", &sdk::clsid_verify_capture_op}, {L"SdkTemplate", &sdk::clsid_template},
    {L"Matcher", &sdk::clsid_matcher},
};

template <class Raise>
HRESULT on_target(Raise&& raise) noexcept {
    operation_core* op = the_state().target_operation();
    if (!op) return e_no_operation;  // error information already set
    return raise(*op);
}

HRESULT write(BSTR* out, std::wstring_view text) noexcept {
    if (!out) return E_POINTER;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : fail(E_OUTOFMEMORY, L"Out of memory");
}

// Arguments of a late-bound call, converted to the member's parameter types.
class arguments {
public:
    explicit arguments(const DISPPARAMS* params) noexcept : params_(params) {}

    HRESULT count_is(UINT expected) const noexcept {
        return argument_count(params_) == expected ? S_OK : DISP_E_BADPARAMCOUNT;
    }
    HRESULT as(UINT index, VARTYPE type, unique_variant& out) const noexcept {
        const VARIANT* value = argument_at(params_, index);
        if (!value) return DISP_E_BADPARAMCOUNT;
        if (FAILED(VariantChangeType(out.put(), const_cast<VARIANT*>(value), 0, type))) return DISP_E_TYPEMISMATCH;
        return S_OK;
    }
    // The argument itself, a by-reference VARIANT followed.
    HRESULT value(UINT index, unique_variant& out) const noexcept {
        const VARIANT* v = argument_at(params_, index);
        if (!v) return DISP_E_BADPARAMCOUNT;
        return VariantCopyInd(out.put(), const_cast<VARIANT*>(v));
    }

private:
    const DISPPARAMS* params_;
};

}  // namespace

STDMETHODIMP controller_object::AddReader(BSTR serial) noexcept {
    return guarded([&] {
        the_state().readers.emplace_back(unique_bstr::view_of(serial));
        return S_OK;
    });
}

STDMETHODIMP controller_object::ClearReaders() noexcept {
    the_state().readers.clear();
    return S_OK;
}

STDMETHODIMP controller_object::RaiseSampleReady() noexcept {
    return on_target([](operation_core& op) { return raise_sample_ready(op, 0); });
}

STDMETHODIMP controller_object::RaiseSampleQuality(LONG code) noexcept {
    return on_target([&](operation_core& op) { return raise_sample_quality(op, code); });
}

STDMETHODIMP controller_object::RaiseDone(LONG finger) noexcept {
    if (finger < -2) return fail(E_INVALIDARG, L"RaiseDone takes a finger (0 or more), -1 or -2");
    return on_target([&](operation_core& op) { return raise_done(op, finger); });
}

STDMETHODIMP controller_object::RaiseError(LONG code) noexcept {
    return on_target([&](operation_core& op) { return raise_error(op, code); });
}

STDMETHODIMP controller_object::Target(LONG n) noexcept {
    if (n < 0) return fail(E_INVALIDARG, L"Target takes 0 or an operation's number");
    the_state().target = n;
    return S_OK;
}

STDMETHODIMP controller_object::TemplateHex(LONG finger, BSTR* hex) noexcept {
    if (hex) *hex = nullptr;
    if (finger < 0) return fail(E_INVALIDARG, L"A finger is numbered from 0");
    return guarded([&] { return write(hex, hex_of(template_bytes(finger))); });
}

STDMETHODIMP controller_object::SetCompareResult(SHORT verdict, VARIANT score) noexcept {
    compare_answer answer{static_cast<VARIANT_BOOL>(verdict), {}};
    TAV_SIM_RETURN_IF_FAILED(VariantCopyInd(answer.score.put(), &score));
    the_state().next_compare = std::move(answer);
    return S_OK;
}

STDMETHODIMP controller_object::FailNext(BSTR call, LONG hr) noexcept {
    const std::wstring_view name = unique_bstr::view_of(call);
    bool known = false;
    for (std::wstring_view candidate : failing_calls) known = known || candidate == name;
    if (!known) return fail(E_INVALIDARG, L"FailNext does not know that call");
    if (SUCCEEDED(hr)) return fail(E_INVALIDARG, L"FailNext takes a failure code");
    return guarded([&] {
        the_state().fail_next(name, hr);
        return S_OK;
    });
}

STDMETHODIMP controller_object::get_Log(BSTR* log) noexcept { return write(log, the_state().log()); }

STDMETHODIMP controller_object::ClearLog() noexcept {
    the_state().clear_log();
    return S_OK;
}

STDMETHODIMP controller_object::get_LiveObjects(LONG* count) noexcept {
    if (!count) return E_POINTER;
    *count = the_state().live;
    return S_OK;
}

STDMETHODIMP controller_object::AutoPlay(BSTR script) noexcept {
    std::vector<script_step> steps;
    TAV_SIM_RETURN_IF_FAILED(parse_script(unique_bstr::view_of(script), steps));
    the_state().autoplay = std::move(steps);
    if (the_state().autoplay.empty()) stop_all_playbacks();
    return S_OK;
}

STDMETHODIMP controller_object::AutoPlayPause(LONG milliseconds) noexcept {
    if (milliseconds < 0 || milliseconds > longest_pause_ms) return fail(E_INVALIDARG, L"The pause lies between 0 and 60000 ms");
    the_state().autoplay_pause_ms = milliseconds;
    return S_OK;
}

STDMETHODIMP controller_object::get_Playing(VARIANT_BOOL* is_playing) noexcept {
    if (!is_playing) return E_POINTER;
    *is_playing = playing() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP controller_object::Raise(LONG dispid, VARIANT argument) noexcept {
    return on_target([&](operation_core& op) { return raise_event(op, dispid, argument); });
}

STDMETHODIMP controller_object::get_Delivered(LONG* count) noexcept {
    if (!count) return E_POINTER;
    *count = the_state().delivered;
    return S_OK;
}

STDMETHODIMP controller_object::Make(BSTR name, IDispatch** object) noexcept {
    if (!object) return E_POINTER;
    *object = nullptr;
    const std::wstring_view wanted = unique_bstr::view_of(name);
    if (wanted == L"SampleImage") {
        return guarded([&] {
            *object = make<sample_image>(0).detach();
            return S_OK;
        });
    }
    for (const made_class& c : made_classes) {
        if (c.name == wanted)
            return CoCreateInstance(*c.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                    reinterpret_cast<void**>(object));
    }
    return fail(E_INVALIDARG, L"Make does not know that class");
}

STDMETHODIMP controller_object::get_OperationCount(LONG* count) noexcept {
    if (!count) return E_POINTER;
    *count = the_state().operation_count();
    return S_OK;
}

STDMETHODIMP controller_object::Reset() noexcept {
    stop_all_playbacks();
    the_state().reset();
    return S_OK;
}

STDMETHODIMP controller_object::TemplateBytes(LONG finger, VARIANT* bytes) noexcept {
    if (!bytes) return E_POINTER;
    VariantInit(bytes);
    if (finger < 0) return fail(E_INVALIDARG, L"A finger is numbered from 0");
    return guarded([&] {
        const std::vector<BYTE> data = template_bytes(finger);
        auto array = unique_safearray::bytes(static_cast<ULONG>(data.size()));
        if (!array) return fail(E_OUTOFMEMORY, L"Out of memory");
        {
            safearray_lock lock(array.get());
            TAV_SIM_RETURN_IF_FAILED(lock.status());
            std::memcpy(lock.data(), data.data(), data.size());
        }
        unique_variant::of_bytes(array.detach()).detach_to(bytes);
        return S_OK;
    });
}

STDMETHODIMP controller_object::TemplatesAnswerImportQuery(VARIANT_BOOL answer) noexcept {
    the_state().templates_answer_import_query = answer != VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP controller_object::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                       EXCEPINFO* info, UINT*) noexcept {
    if (result) VariantInit(result);
    if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
    const arguments args(params);
    unique_variant a;
    unique_variant b;
    HRESULT hr = S_OK;
    auto give_long = [&](LONG value) {
        if (!result) return;
        V_VT(result) = VT_I4;
        V_I4(result) = value;
    };
    switch (id) {
        case 1:
            TAV_SIM_RETURN_IF_FAILED(args.as(0, VT_BSTR, a));
            hr = AddReader(V_BSTR(&a.get()));
            break;
        case 2: hr = ClearReaders(); break;
        case 3: hr = RaiseSampleReady(); break;
        case 4:
            TAV_SIM_RETURN_IF_FAILED(args.as(0, VT_I4, a));
            hr = RaiseSampleQuality(V_I4(&a.get()));
            break;
        case 5:
            TAV_SIM_RETURN_IF_FAILED(args.as(0, VT_I4, a));
            hr = RaiseDone(V_I4(&a.get()));
            break;
        case 6:
            TAV_SIM_RETURN_IF_FAILED(args.as(0, VT_I4, a));
            hr = RaiseError(V_I4(&a.get()));
            break;
        case 7:
            TAV_SIM_RETURN_IF_FAILED(args.as(0, VT_I4, a));
            hr = Target(V_I4(&a.get()));
            break;
        case 8: {
            TAV_SIM_RETURN_IF_FAILED(args.as(0, VT_I4, a));
            unique_bstr hex;
            hr = TemplateHex(V_I4(&a.get()), hex.put());
            if (SUCCEEDED(hr) && result) {
                V_VT(result) = VT_BSTR;
                V_BSTR(result) = hex.detach();
            }
            break;
        }
        case 9:
            TAV_SIM_RETURN_IF_FAILED(args.as(0, VT_I2, a));
            TAV_SIM_RETURN_IF_FAILED(args.value(1, b));
            hr = SetCompareResult(V_I2(&a.get()), b.get());
            break;
        case 10:
            TAV_SIM_RETURN_IF_FAILED(args.as(0, VT_BSTR, a));
            TAV_SIM_RETURN_IF_FAILED(args.as(1, VT_I4, b));
            hr = FailNext(V_BSTR(&a.get()), V_I4(&b.get()));
            break;
        case 11: {
            unique_bstr log;
            hr = get_Log(log.put());
            if (SUCCEEDED(hr) && result) {
                V_VT(result) = VT_BSTR;
                V_BSTR(result) = log.detach();
            }
            break;
        }
        case 12: hr = ClearLog(); break;
        case 13: give_long(the_state().live); break;
        case 14:
            TAV_SIM_RETURN_IF_FAILED(args.as(0, VT_BSTR, a));
            hr = AutoPlay(V_BSTR(&a.get()));
            break;
        case 15:
            TAV_SIM_RETURN_IF_FAILED(args.as(0, VT_I4, a));
            hr = AutoPlayPause(V_I4(&a.get()));
            break;
        case 16:
            if (result) {
                V_VT(result) = VT_BOOL;
                V_BOOL(result) = playing() ? VARIANT_TRUE : VARIANT_FALSE;
            }
            break;
        case 17:
            TAV_SIM_RETURN_IF_FAILED(args.as(0, VT_I4, a));
            TAV_SIM_RETURN_IF_FAILED(args.value(1, b));
            hr = Raise(V_I4(&a.get()), b.get());
            break;
        case 18: give_long(the_state().delivered); break;
        case 19: {
            TAV_SIM_RETURN_IF_FAILED(args.as(0, VT_BSTR, a));
            com_ptr<IDispatch> made;
            hr = Make(V_BSTR(&a.get()), made.put());
            if (SUCCEEDED(hr) && result) unique_variant::of_dispatch(made.detach()).detach_to(result);
            break;
        }
        case 20: give_long(the_state().operation_count()); break;
        case 21: hr = Reset(); break;
        case 22:
            TAV_SIM_RETURN_IF_FAILED(args.as(0, VT_I4, a));
            hr = TemplateBytes(V_I4(&a.get()), result ? result : b.put());
            break;
        case 23:
            TAV_SIM_RETURN_IF_FAILED(args.as(0, VT_BOOL, a));
            hr = TemplatesAnswerImportQuery(V_BOOL(&a.get()));
            break;
        default: return DISP_E_MEMBERNOTFOUND;
    }
    return to_invoke(info, hr);
}

}  // namespace tav::sim
