#pragma once
// The verification control VerTav: its members and handlers (the behaviour)
// on top of the control framework (embedding, dispatch, the Done connection
// point) and its face (ver_tav_face.h).
//
// One verification: Create makes a new capture operation and hides the
// indicator, Run starts it and shows the indicator; each sample shows its
// picture and its quality; the operation's Done keeps the captured template in
// verTemplate and raises Done; Compare decodes a stored TemplateText, imports
// it into a new SDK template and lets the matcher compare it with verTemplate.
// The SDK's errors, and priorities outside 1 to 3, are shown in message boxes.
#include "framework/control_base.h"
#include "framework/safearray.h"
#include "framework/variant.h"
#include "sdk/event_member.h"
#include "sdk/interfaces.h"
#include "verify/ver_tav_entries.h"

#include <tavlayer.h>

#include <span>

namespace tav::verify {

// Makes a new VerTav and answers riid on it (the class object's maker).
HRESULT create_ver_tav(REFIID riid, void** out) noexcept;

// VerTav's class, interfaces, status flags and registration.
extern const control_class ver_tav_class;

class ver_tav final : public control<ver_tav, _VerTav> {
public:
    ver_tav();

    // _VerTav: the lifecycle (ver_tav.cpp)
    HRESULT Create(inside);
    HRESULT put_SetPriority(inside, SHORT value);
    HRESULT Remove(inside);
    HRESULT Run(inside);
    HRESULT GetDeviceSerial(inside, BSTR* pRet);

    // _VerTav: the comparison (ver_tav_comparison.cpp)
    HRESULT SetTemplate(inside, BSTR* inphex);
    HRESULT Results(inside, LONG* pRet);
    HRESULT SaveImage(inside, BSTR* mpath);
    HRESULT Compare(inside, BSTR* regtemp, DOUBLE* mscore, DOUBLE* slevel, LONG* pRet);

    // Of the by-reference parameters, Compare's mscore alone is written: late-bound
    // callers' variables for the others keep what they hold.
    static std::span<const dispatch::written_parameter> written_parameters() noexcept;

    // Raises Done (__VerTav) to every connected host sink; returns when they have run.
    void fire_done() noexcept { fire_event(DISPID___VerTav_Done); }

    // For tests: what only the control sees.
    bool holds_reference_template() const noexcept { return static_cast<bool>(regTemplate); }
    bool holds_captured_template() const noexcept { return static_cast<bool>(verTemplate); }
    sdk::sdk_template* captured_template() const noexcept { return verTemplate.get(); }
    const VARIANT& reference_variant() const noexcept { return regVariant.get(); }

private:
    // Handlers of op's events. A failure stops the handler; the SDK never sees it.
    HRESULT op_Done(IDispatch* pTemplate);
    HRESULT op_Error(LONG errcode);
    HRESULT op_SampleReady(IDispatch* pSample);
    HRESULT op_SampleQuality(LONG Quality);

    // 1 for the SDK's match (-1), 0 for every other verdict.
    LONG verdict() const noexcept { return verified == VARIANT_TRUE ? 1 : 0; }

    unique_safearray regBytes;               // the stored template's bytes, from 0
    unique_variant regVariant;               // VT_ARRAY | VT_UI1, a copy of regBytes
    com_ptr<sdk::matcher> matcher;           // made by the first Compare, kept
    com_ptr<sdk::sdk_template> regTemplate;  // only during a Compare, or after one that failed
    VARIANT_BOOL verified = VARIANT_FALSE;   // written by the SDK's compare call alone
    com_ptr<sdk::sdk_template> verTemplate;  // the last captured finger
    unique_variant score;                    // as the SDK gave it
    sdk::event_member<sdk::reader_list> myDevices;
    sdk::event_member<sdk::verify_capture_op> op;
};

}  // namespace tav::verify
