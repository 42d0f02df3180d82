#pragma once
// Matcher: compares two templates of this SDK. The same finger matches with a
// score that falls as the security level rises; different fingers do not.
// A missing or empty template, or one from elsewhere, is an error.
#include "sdk/interfaces.h"
#include "simulator/named_dispatch.h"
#include "simulator/state.h"
#include "simulator/unused_slot.h"

namespace tav::sim {

// The score of two templates at a security level: falls as the level rises.
double match_score(bool same_finger, double level) noexcept;

class matcher_object final : public named_dispatch<matcher_object, sdk::matcher> {
public:
    static constexpr member_name names[] = {{L"SecurityLevel", 1}};

    TAV_SIM_UNUSED_SLOT(7)
    STDMETHODIMP compare(sdk::sdk_template* reference, sdk::sdk_template* captured, VARIANT_BOOL* verdict,
                         VARIANT* score, VARIANT* detail, LONG* first_zero, LONG* second_zero,
                         LONG* result) noexcept override;
    TAV_SIM_UNUSED_SLOT(9)
    TAV_SIM_UNUSED_SLOT(10)
    TAV_SIM_UNUSED_SLOT(11)
    STDMETHODIMP set_security_level(VARIANT level) noexcept override;

    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                        UINT* bad_argument) noexcept override;

private:
    live_object alive_;
    double level_ = 5.0;
};

}  // namespace tav::sim
