#include "enroll/reg_tav.h"

#include "common/reader_enumeration.h"
#include "common/sample_feedback.h"
#include "common/template_text_com.h"
#include "enroll/reg_tav_accessible.h"
#include "enroll/reg_tav_face.h"
#include "framework/class_object.h"
#include "framework/error.h"
#include "framework/variant.h"
#include "sdk/calls.h"
#include "sdk/identifiers.h"

#include <utility>

namespace tav::enroll {
namespace {

bool is_priority(LONG value) noexcept { return value >= 1 && value <= 3; }

}  // namespace

HRESULT create_reg_tav(REFIID riid, void** out) noexcept { return make_instance<reg_tav>(riid, out); }

// Its toolbox bitmap is resource 30001 of the library file (tavlayer.rc.in).
const control_class reg_tav_class{&CLSID_RegTav, &create_reg_tav, &DIID___RegTav, L"tavlayer.RegTav",
                                  control_misc_status, 30001, &reg_tav_accessible};

reg_tav::reg_tav()
    : control(reg_tav_class, make_reg_tav_face()),
      op(sdk::diid_enrollment_events, identity(),
         {
             sdk::event_handler::on_object(sdk::dispid_done, [this](IDispatch* t) { return op_Done(t); }),
             sdk::event_handler::on_object(sdk::dispid_sample_ready,
                                           [this](IDispatch* sample) { return op_SampleReady(sample); }),
             sdk::event_handler::on_code(sdk::dispid_sample_quality,
                                         [this](LONG quality) { return op_SampleQuality(quality); }),
         }),
      myDevices(sdk::diid_reader_list_events, identity()) {}

HRESULT reg_tav::GetTemplate(inside, BSTR* pRet) {
    if (!pRet) return raise(E_POINTER, L"No place for the template");
    *pRet = nullptr;
    *pRet = unique_bstr::copy_of(templateText.get()).detach();
    return S_OK;
}

HRESULT reg_tav::Create(inside) {
    const auto alive = hold();
    com_ptr<sdk::enrollment_op> made;
    TAV_RETURN_IF_FAILED(sdk::create_enrollment_op(made));
    TAV_RETURN_IF_FAILED(op.store(std::move(made)));
    for (int index = 0; index < sample_boxes; ++index) reset_indicator(index);
    return S_OK;
}

HRESULT reg_tav::Remove(inside) {
    const auto alive = hold();
    op.clear();  // first: no event of that operation arrives after this
    for (int index = 0; index < sample_boxes; ++index) {
        reset_indicator(index);
        surface().picture(element::pic_sample, index).clear_picture();
    }
    sampleIndex = 0;
    return S_OK;
}

HRESULT reg_tav::Run(inside) {
    const auto alive = hold();
    // Held for the call: the SDK may raise events into a host that removes it.
    const com_ptr<sdk::enrollment_op> operation = op.copy();
    if (!operation) return raise(error_kind::object_not_set);
    TAV_RETURN_IF_FAILED(sdk::start(operation.get()));
    surface().shape(element::dot, 0).set_visible(true);
    return S_OK;
}

HRESULT reg_tav::SetPriority(inside, LONG* pPro) {
    if (!pPro) return raise(E_POINTER, L"No priority given");
    const auto alive = hold();
    const LONG priority = *pPro;
    if (!is_priority(priority)) return S_OK;
    const com_ptr<sdk::enrollment_op> operation = op.copy();
    if (!operation) return raise(error_kind::object_not_set);
    return sdk::set_priority(operation.get(), priority, window());
}

HRESULT reg_tav::GetDeviceSerial(inside, BSTR* pRet) {
    const auto alive = hold();
    return device_serials(myDevices, pRet);
}

HRESULT reg_tav::op_Done(IDispatch* pTemplate) {
    const auto alive = hold();
    const com_ptr<IDispatch> held = com_ptr<IDispatch>::from(pTemplate);
    unique_variant bytes;
    TAV_RETURN_IF_FAILED(sdk::export_template(held.get(), bytes));
    unique_bstr text;
    TAV_RETURN_IF_FAILED(bytes_to_hex(bytes.get(), text));
    templateText = std::move(text);
    // The host's handlers run inside; whatever they call finds the new text.
    // Nothing of the control is touched after this.
    fire_done();
    return S_OK;
}

HRESULT reg_tav::op_SampleReady(IDispatch* pSample) {
    const auto alive = hold();
    return show_sample(surface(), {element::pic_sample, sampleIndex}, pSample);
}

HRESULT reg_tav::op_SampleQuality(LONG Quality) {
    const auto alive = hold();
    bool good = false;
    TAV_RETURN_IF_FAILED(show_quality(surface(), {element::lbl_quality}, {element::dot, sampleIndex}, Quality, good));
    if (!good) return S_OK;
    ++sampleIndex;
    if (sampleIndex < sample_boxes) surface().shape(element::dot, sampleIndex).set_visible(true);
    return S_OK;
}

void reg_tav::reset_indicator(int index) {
    face_shape& indicator = surface().shape(element::dot, index);
    indicator.set_fill_colour(indicator_red);
    indicator.set_visible(false);
}

}  // namespace tav::enroll
