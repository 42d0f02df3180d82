#pragma once
// SampleImage, reached by name only: write PictureOrientation, PictureWidth and
// PictureHeight, then read Picture, a fingerprint drawn at exactly the asked
// size (rounded to whole pixels), upright for orientation 1.
#include "simulator/fingerprint_picture.h"
#include "simulator/named_dispatch.h"
#include "simulator/state.h"

namespace tav::sim {

class sample_image final : public named_dispatch<sample_image, IDispatch> {
public:
    static constexpr DISPID orientation_id = 1, width_id = 2, height_id = 3, picture_id = 4;
    static constexpr member_name names[] = {{L"PictureOrientation", orientation_id},
                                            {L"PictureWidth", width_id},
                                            {L"PictureHeight", height_id},
                                            {L"Picture", picture_id}};
    // Sizes beyond this are refused.
    static constexpr float largest_side = 4096.0f;

    // `quality` decides how the picture looks (see fingerprint_picture.h).
    explicit sample_image(long quality) noexcept;

    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                        UINT* bad_argument) noexcept override;

private:
    HRESULT put(DISPID id, const VARIANT& value, EXCEPINFO* info) noexcept;
    HRESULT picture(VARIANT* result, EXCEPINFO* info) noexcept;

    live_object alive_;
    long quality_;
    unsigned seed_;
    long orientation_ = 1;
    float width_ = 256.0f;
    float height_ = 360.0f;
};

}  // namespace tav::sim
