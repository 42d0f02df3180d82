#include "verify/ver_tav.h"

#include "common/reader_enumeration.h"
#include "common/sample_feedback.h"
#include "framework/class_object.h"
#include "framework/decimal_text.h"
#include "framework/error.h"
#include "framework/message_box.h"
#include "sdk/calls.h"
#include "sdk/identifiers.h"
#include "verify/ver_tav_accessible.h"
#include "verify/ver_tav_face.h"

#include <string>
#include <utility>

namespace tav::verify {
namespace {

constexpr std::wstring_view priority_refused = L"Value to Big";
constexpr UINT stop_sign = MB_OK | MB_ICONHAND;  // 16
constexpr UINT plain = MB_OK;                    // 0

bool is_priority(SHORT value) noexcept { return value >= 1 && value <= 3; }

}  // namespace

HRESULT create_ver_tav(REFIID riid, void** out) noexcept { return make_instance<ver_tav>(riid, out); }

// Its toolbox bitmap is resource 30000 of the library file (tavlayer.rc.in).
const control_class ver_tav_class{&CLSID_VerTav, &create_ver_tav, &DIID___VerTav, L"tavlayer.VerTav",
                                  control_misc_status, 30000, &ver_tav_accessible};

ver_tav::ver_tav()
    : control(ver_tav_class, make_ver_tav_face()),
      myDevices(sdk::diid_reader_list_events, identity()),
      op(sdk::diid_verify_capture_events, identity(),
         {
             sdk::event_handler::on_object(sdk::dispid_done, [this](IDispatch* t) { return op_Done(t); }),
             sdk::event_handler::on_code(sdk::dispid_error, [this](LONG code) { return op_Error(code); }),
             sdk::event_handler::on_object(sdk::dispid_sample_ready,
                                           [this](IDispatch* sample) { return op_SampleReady(sample); }),
             sdk::event_handler::on_code(sdk::dispid_sample_quality,
                                         [this](LONG quality) { return op_SampleQuality(quality); }),
         }) {}

HRESULT ver_tav::Create(inside) {
    const auto alive = hold();
    com_ptr<sdk::verify_capture_op> made;
    TAV_RETURN_IF_FAILED(sdk::create_verify_capture_op(made));
    TAV_RETURN_IF_FAILED(op.store(std::move(made)));
    surface().shape(element::dot).set_visible(false);
    return S_OK;
}

HRESULT ver_tav::put_SetPriority(inside, SHORT value) {
    const auto alive = hold();
    if (!is_priority(value)) {
        // The box is modal: the write ends once the user has closed it.
        message_box(window(), priority_refused, stop_sign);
        return S_OK;
    }
    const com_ptr<sdk::verify_capture_op> operation = op.copy();
    if (!operation) return raise(error_kind::object_not_set);
    return sdk::set_priority(operation.get(), value, window());
}

HRESULT ver_tav::Remove(inside) {
    const auto alive = hold();
    op.clear();  // first: no event of that operation arrives after this
    regTemplate.reset();
    surface().picture(element::pic_sample).clear_picture();
    surface().shape(element::dot).set_fill_colour(indicator_red);
    return S_OK;
}

HRESULT ver_tav::Run(inside) {
    const auto alive = hold();
    // Held for the call: the SDK may raise events into a host that removes it.
    const com_ptr<sdk::verify_capture_op> operation = op.copy();
    if (!operation) return raise(error_kind::object_not_set);
    TAV_RETURN_IF_FAILED(sdk::start(operation.get()));
    surface().shape(element::dot).set_visible(true);
    return S_OK;
}

HRESULT ver_tav::GetDeviceSerial(inside, BSTR* pRet) {
    const auto alive = hold();
    return device_serials(myDevices, pRet);
}

HRESULT ver_tav::op_Done(IDispatch* pTemplate) {
    const auto alive = hold();
    com_ptr<sdk::sdk_template> captured;
    if (pTemplate && FAILED(pTemplate->QueryInterface(__uuidof(sdk::sdk_template), captured.put_void())))
        return raise(error_kind::type_mismatch);
    verTemplate = std::move(captured);
    // The host's handlers run inside; a Compare from there finds the new
    // template. Nothing of the control is touched after this.
    fire_done();
    return S_OK;
}

HRESULT ver_tav::op_Error(LONG errcode) {
    const auto alive = hold();
    message_box(window(), decimal_text(errcode), plain);
    return S_OK;
}

HRESULT ver_tav::op_SampleReady(IDispatch* pSample) {
    const auto alive = hold();
    return show_sample(surface(), {element::pic_sample}, pSample);
}

HRESULT ver_tav::op_SampleQuality(LONG Quality) {
    const auto alive = hold();
    bool good = false;
    return show_quality(surface(), {element::lbl_quality}, {element::dot}, Quality, good);
}

}  // namespace tav::verify
