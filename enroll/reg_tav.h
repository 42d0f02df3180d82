#pragma once
// The enrollment control RegTav: its members and handlers (the behaviour) on
// top of the control framework (embedding, dispatch, the Done connection
// point) and its face (reg_tav_face.h).
//
// One enrollment: Create makes a new SDK operation and resets the indicators,
// Run starts it; each sample shows its picture in box sampleIndex and its
// quality in the label, and a good one moves sampleIndex on; the operation's
// Done exports the template as TemplateText and raises Done; Remove drops the
// operation and resets the face and sampleIndex.
#include "enroll/reg_tav_entries.h"
#include "framework/bstr.h"
#include "framework/control_base.h"
#include "sdk/event_member.h"
#include "sdk/interfaces.h"

#include <tavlayer.h>

#include <span>

namespace tav::enroll {

// Makes a new RegTav and answers riid on it (the class object's maker).
HRESULT create_reg_tav(REFIID riid, void** out) noexcept;

// RegTav's class, interfaces, status flags and registration.
extern const control_class reg_tav_class;

class reg_tav final : public control<reg_tav, _RegTav> {
public:
    reg_tav();

    // _RegTav, behind its entries (above)
    HRESULT GetTemplate(inside, BSTR* pRet);
    HRESULT Create(inside);
    HRESULT Remove(inside);
    HRESULT Run(inside);
    HRESULT SetPriority(inside, LONG* pPro);
    HRESULT GetDeviceSerial(inside, BSTR* pRet);

    // SetPriority only reads pPro: no member writes a by-reference parameter.
    static std::span<const dispatch::written_parameter> written_parameters() noexcept { return {}; }

    // Raises Done (__RegTav) to every connected host sink; returns when they have run.
    void fire_done() noexcept { fire_event(DISPID___RegTav_Done); }

    // For tests: the index of the current box and indicator, 0 to 4.
    SHORT sample_index() const noexcept { return sampleIndex; }

private:
    // Handlers of op's events. A failure stops the handler; the SDK never sees it.
    HRESULT op_Done(IDispatch* pTemplate);
    HRESULT op_SampleReady(IDispatch* pSample);
    HRESULT op_SampleQuality(LONG Quality);

    // Resets indicator `index` to red and hidden.
    void reset_indicator(int index);

    sdk::event_member<sdk::enrollment_op> op;
    sdk::event_member<sdk::reader_list> myDevices;
    SHORT sampleIndex = 0;
    unique_bstr templateText;
};

}  // namespace tav::enroll
