// The shipped library's own throw helpers for libstdc++'s checks, linked into
// this test as into the library: a failed check still unwinds to guarded(),
// which answers as it would for the standard exception.
#include "framework/error.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tav {
namespace {

struct check_case {
    const char* what;
    HRESULT (*call)();
    HRESULT expected;
};

// Each provokes one of the helpers the link replaces.
HRESULT index_out_of_range() {
    return guarded([] {
        const std::wstring text = L"abc";
        return text.at(3) == L'x' ? S_FALSE : S_OK;  // __throw_out_of_range_fmt
    });
}
HRESULT substring_past_the_end() {
    return guarded([] {
        const std::wstring text = L"abc";
        return text.substr(4).empty() ? S_FALSE : S_OK;  // __throw_out_of_range_fmt
    });
}
HRESULT string_beyond_max_size() {
    return guarded([] {
        std::wstring text;
        text.reserve(text.max_size() + 1);  // __throw_length_error
        return S_OK;
    });
}
HRESULT vector_beyond_max_size() {
    return guarded([] {
        std::vector<int> values;
        values.resize(values.max_size() + 1);  // __throw_length_error
        return S_OK;
    });
}
HRESULT string_from_null() {
    return guarded([] {
        const char* none = nullptr;
        const std::string text(none);  // __throw_logic_error
        return text.empty() ? S_FALSE : S_OK;
    });
}
HRESULT allocation_beyond_max_size() {
    return guarded([] {
        // More than max_size() but a size in bytes that can be written: __throw_bad_alloc.
        std::allocator<int>().deallocate(std::allocator<int>().allocate(SIZE_MAX / sizeof(int) - 1), 0);
        return S_OK;
    });
}
HRESULT allocation_past_any_size() {
    return guarded([] {
        std::allocator<int>().deallocate(std::allocator<int>().allocate(SIZE_MAX), 0);  // __throw_bad_array_new_length
        return S_OK;
    });
}

class StandardLibraryChecks : public ::testing::TestWithParam<check_case> {};

TEST_P(StandardLibraryChecks, AFailedCheckReachesGuardedAndSetsItsDescription) {
    clear_error_info();
    EXPECT_EQ(GetParam().call(), GetParam().expected) << GetParam().what;
    IErrorInfo* info = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK) << GetParam().what;
    BSTR description = nullptr;
    EXPECT_EQ(info->GetDescription(&description), S_OK);
    EXPECT_STREQ(description, GetParam().expected == E_OUTOFMEMORY ? L"Out of memory" : L"Unexpected failure");
    SysFreeString(description);
    info->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Helpers, StandardLibraryChecks,
    ::testing::Values(check_case{"at() past the end", index_out_of_range, E_UNEXPECTED},
                      check_case{"substr() past the end", substring_past_the_end, E_UNEXPECTED},
                      check_case{"a string beyond max_size()", string_beyond_max_size, E_UNEXPECTED},
                      check_case{"a vector beyond max_size()", vector_beyond_max_size, E_UNEXPECTED},
                      check_case{"a string from a null pointer", string_from_null, E_UNEXPECTED},
                      check_case{"an allocation beyond max_size()", allocation_beyond_max_size, E_OUTOFMEMORY},
                      check_case{"an allocation past any size", allocation_past_any_size, E_OUTOFMEMORY}));

}  // namespace
}  // namespace tav
