#pragma once
// The enrollment control's surface as designed: four picture boxes side by
// side, a circular indicator under each and a message label under the first
// two. Fixed at design time; at run time only the contents change.
#include "common/sample_feedback.h"
#include "framework/face.h"

#include <memory>
#include <string_view>

namespace tav::enroll {

namespace element {
inline constexpr std::wstring_view pic_sample = L"picSample";  // picture boxes 0 to 3
inline constexpr std::wstring_view dot = L"dot";               // indicators 0 to 3
inline constexpr std::wstring_view lbl_quality = L"lblQuality";
}  // namespace element

inline constexpr int sample_boxes = 4;

std::unique_ptr<face> make_reg_tav_face();

}  // namespace tav::enroll
