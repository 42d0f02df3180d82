#pragma once
// The verification control's surface as designed: one picture box, one
// circular indicator centred under it and a message label at the bottom.
// Fixed at design time; at run time only the contents change.
#include "common/sample_feedback.h"
#include "framework/face.h"

#include <memory>
#include <string_view>

namespace tav::verify {

namespace element {
inline constexpr std::wstring_view pic_sample = L"picSample";
inline constexpr std::wstring_view dot = L"dot";
inline constexpr std::wstring_view lbl_quality = L"lblQuality";
}  // namespace element

std::unique_ptr<face> make_ver_tav_face();

}  // namespace tav::verify
