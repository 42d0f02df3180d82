#include "sdk/calls.h"

#include "framework/error.h"
#include "sdk/identifiers.h"
#include "sdk/late_bound.h"

#include <utility>

namespace tav::sdk {
namespace {

template <class Interface>
HRESULT create(const CLSID& clsid, com_ptr<Interface>& out) noexcept {
    com_ptr<Interface> made;
    TAV_RETURN_IF_FAILED(propagate(
        [&] { return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(Interface), made.put_void()); }));
    out = std::move(made);
    return S_OK;
}

// Error information of a vtable call: the callee's, or a description of hr.
template <class Call>
HRESULT checked(Call&& call) noexcept {
    return propagate(call);
}

// An object reference held in a VARIANT, as interface I.
template <class I>
HRESULT object_in(const VARIANT& value, com_ptr<I>& out) noexcept {
    const VARTYPE type = V_VT(&value);
    IUnknown* object = type == VT_DISPATCH ? V_DISPATCH(&value)
                       : type == VT_UNKNOWN ? V_UNKNOWN(&value)
                                            : nullptr;
    if (type != VT_DISPATCH && type != VT_UNKNOWN) return raise(error_kind::type_mismatch);
    com_ptr<I> found;
    if (object && FAILED(object->QueryInterface(__uuidof(I), found.put_void()))) return raise(error_kind::type_mismatch);
    out = std::move(found);
    return S_OK;
}

}  // namespace

HRESULT create_reader_list(com_ptr<reader_list>& out) noexcept { return create(clsid_reader_list, out); }
HRESULT create_enrollment_op(com_ptr<enrollment_op>& out) noexcept { return create(clsid_enrollment_op, out); }
HRESULT create_verify_capture_op(com_ptr<verify_capture_op>& out) noexcept {
    return create(clsid_verify_capture_op, out);
}
HRESULT create_template(com_ptr<sdk_template>& out) noexcept { return create(clsid_template, out); }
HRESULT create_matcher(com_ptr<matcher>& out) noexcept { return create(clsid_matcher, out); }

HRESULT enumerate_readers(reader_list* list, com_ptr<IEnumVARIANT>& out) noexcept {
    if (!list) return raise(error_kind::object_not_set);
    unique_variant enumerator;
    TAV_RETURN_IF_FAILED(get_by_id(list, DISPID_NEWENUM, enumerator));
    com_ptr<IEnumVARIANT> readers;
    TAV_RETURN_IF_FAILED(object_in(enumerator.get(), readers));
    if (!readers) return raise(error_kind::object_not_set);
    out = std::move(readers);
    return S_OK;
}

HRESULT next_reader(IEnumVARIANT* readers, com_ptr<reader_entry>& out) noexcept {
    out.reset();
    if (!readers) return raise(error_kind::object_not_set);
    unique_variant element;
    ULONG fetched = 0;
    const HRESULT hr = checked([&] { return readers->Next(1, element.put(), &fetched); });
    TAV_RETURN_IF_FAILED(hr);
    if (hr == S_FALSE || fetched == 0) return S_FALSE;
    TAV_RETURN_IF_FAILED(object_in(element.get(), out));
    if (!out) return raise(error_kind::object_not_set);
    return S_OK;
}

HRESULT reader_serial(reader_entry* entry, unique_bstr& out) noexcept {
    if (!entry) return raise(error_kind::object_not_set);
    unique_bstr serial;
    TAV_RETURN_IF_FAILED(checked([&] { return entry->serial(serial.put()); }));
    out = std::move(serial);
    return S_OK;
}

HRESULT start(operation_base* op) noexcept {
    if (!op) return raise(error_kind::object_not_set);
    unique_variant left_out = unique_variant::missing();
    LONG ignored = 0;
    return checked([&] { return op->start(left_out.get(), &ignored); });
}

HRESULT set_priority(operation_base* op, LONG priority, HWND window) noexcept {
    if (!op) return raise(error_kind::object_not_set);
    // Window handles are 32-bit values on both architectures.
    const LONG handle = static_cast<LONG>(reinterpret_cast<LONG_PTR>(window));
    LONG ignored = 0;
    return checked([&] { return op->set_priority(priority, handle, &ignored); });
}

HRESULT export_template(IDispatch* template_object, unique_variant& bytes) noexcept {
    if (!template_object) return raise(error_kind::object_not_set);
    unique_variant reference = unique_variant::by_ref(bytes.put());
    return call_by_name(template_object, L"Export", reference.get());
}

HRESULT import_template(sdk_template* template_object, const VARIANT& bytes) noexcept {
    if (!template_object) return raise(error_kind::object_not_set);
    // The template interface carries the import entry itself; the SDK need not
    // answer QueryInterface for the interface that declares it.
    LONG ignored = 0;
    return checked([&] { return template_object->import_bytes(bytes, &ignored); });
}

HRESULT set_security_level(matcher* m, double level) noexcept {
    if (!m) return raise(error_kind::object_not_set);
    unique_variant value = unique_variant::of_r8(level);
    return checked([&] { return m->set_security_level(value.get()); });
}

HRESULT compare(matcher* m, sdk_template* reference, sdk_template* captured, VARIANT_BOOL& verdict,
                unique_variant& score) noexcept {
    if (!m) return raise(error_kind::object_not_set);
    unique_variant answer;
    unique_variant detail;
    LONG first_zero = 0;
    LONG second_zero = 0;
    LONG ignored = 0;
    TAV_RETURN_IF_FAILED(checked([&] {
        return m->compare(reference, captured, &verdict, answer.put(), detail.put(), &first_zero, &second_zero,
                          &ignored);
    }));
    score = std::move(answer);
    return S_OK;
}

HRESULT set_picture_orientation(IDispatch* sample, LONG orientation) noexcept {
    return put_by_name(sample, L"PictureOrientation", unique_variant::of_i4(orientation).get());
}

HRESULT set_picture_width(IDispatch* sample, float pixels) noexcept {
    return put_by_name(sample, L"PictureWidth", unique_variant::of_r4(pixels).get());
}

HRESULT set_picture_height(IDispatch* sample, float pixels) noexcept {
    return put_by_name(sample, L"PictureHeight", unique_variant::of_r4(pixels).get());
}

HRESULT get_picture(IDispatch* sample, com_ptr<IPictureDisp>& out) noexcept {
    unique_variant picture;
    TAV_RETURN_IF_FAILED(get_by_name(sample, L"Picture", picture));
    return object_in(picture.get(), out);
}

}  // namespace tav::sdk
