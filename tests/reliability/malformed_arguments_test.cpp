// Arguments that no well-behaved caller sends but a fuzzing one did: values
// the system's own conversions cannot take safely are refused before they
// reach them, and the control goes on working.
#include "tests/reliability/reliability_session.h"

#include <vector>

namespace tav::reliability {
namespace {

class MalformedArguments : public reliability_session {};

DECIMAL decimal(BYTE scale, BYTE sign, ULONGLONG low) {
    DECIMAL d{};
    d.scale = scale;
    d.sign = sign;
    d.Lo64 = low;
    return d;
}

// SetTemplate takes a string by reference: a DECIMAL given for it must turn into text first.
HRESULT set_template_with(IDispatch* control, VARIANT argument, UINT* bad_argument) {
    DISPPARAMS params{&argument, nullptr, 1, 0};
    EXCEPINFO exception{};
    const HRESULT hr = control->Invoke(DISPID__VerTav_SetTemplate, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                       &params, nullptr, &exception, bad_argument);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    return hr;
}

TEST_F(MalformedArguments, ADecimalThatIsNoNumberIsATypeMismatchByValueByReferenceAndInAVariable) {
    com_ptr<IDispatch> control;
    ASSERT_EQ(library.make(CLSID_VerTav)->QueryInterface(IID_IDispatch, control.put_void()), S_OK);
    // Scale 253 with the sign bit set made Wine's text conversion overrun its stack.
    const DECIMAL no_numbers[] = {decimal(253, DECIMAL_NEG, 12345), decimal(29, 0, 1), decimal(0, 0x7F, 1),
                                  decimal(255, 0xFF, ~0ull)};
    for (const DECIMAL& d : no_numbers) {
        DECIMAL stored = d;
        VARIANT by_value;
        V_DECIMAL(&by_value) = d;
        V_VT(&by_value) = VT_DECIMAL;
        VARIANT by_reference;
        V_VT(&by_reference) = VT_BYREF | VT_DECIMAL;
        V_DECIMALREF(&by_reference) = &stored;
        VARIANT variable = by_value;
        VARIANT in_variable;
        V_VT(&in_variable) = VT_BYREF | VT_VARIANT;
        V_VARIANTREF(&in_variable) = &variable;
        for (const VARIANT& argument : {by_value, by_reference, in_variable}) {
            UINT bad = 99;
            EXPECT_EQ(set_template_with(control.get(), argument, &bad), DISP_E_TYPEMISMATCH)
                << "scale " << int(d.scale) << " sign " << int(d.sign) << " as " << V_VT(&argument);
            EXPECT_EQ(bad, 0u);
        }
    }
    // A decimal that is a number is text like any number: "12" is one byte.
    VARIANT twelve;
    V_DECIMAL(&twelve) = decimal(0, 0, 12);
    V_VT(&twelve) = VT_DECIMAL;
    UINT bad = 99;
    EXPECT_EQ(set_template_with(control.get(), twelve, &bad), S_OK);
}

}  // namespace
}  // namespace tav::reliability
