#include "check_tool/sdk_classes.h"

#include "sdk/identifiers.h"

namespace tav::check {
namespace {

constexpr sdk_class classes[] = {
    {L"ReaderList", &sdk::clsid_reader_list},
    {L"EnrollmentOp", &sdk::clsid_enrollment_op},
    {L"VerifyCaptureOp", &sdk::clsid_verify_capture_op},
    {L"SdkTemplate", &sdk::clsid_template},
    {L"Matcher", &sdk::clsid_matcher},
};

}  // namespace

std::span<const sdk_class> sdk_classes() { return classes; }

bool is_virtual_reader(const file_facts& file) { return same_name(file_name_of(file.named), virtual_reader_file); }

}  // namespace tav::check
