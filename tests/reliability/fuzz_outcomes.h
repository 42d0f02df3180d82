#pragma once
// What the fuzz accepts as the answer of a control to a call it cannot or
// will not serve, and a tally of the answers for the report.
#include <windows.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace tav::reliability {

// A refusal a caller can handle: the dispatch layer's own (DISP_E_), the
// generic ones (E_), the controls' own errors (0x800A....), the SDK's
// (interface-defined, 0x8004....) and the system's (0x8007...., from members
// that touch files: SaveImage writes the picture at the path it is given).
// Anything else, a success code other than S_OK or S_FALSE included, is not.
inline bool acceptable_failure(HRESULT hr) noexcept {
    if (SUCCEEDED(hr)) return false;
    switch (HRESULT_FACILITY(hr)) {
        case FACILITY_NULL:
        case FACILITY_DISPATCH:
        case FACILITY_CONTROL:
        case FACILITY_ITF:
            return true;
        case FACILITY_WIN32:
            return true;
        default:
            return false;
    }
}

class outcome_tally {
public:
    void count(const char* what, HRESULT hr) { ++counts_[what + std::string(" ") + hex(hr)]; }

    void fail(std::string text) {
        ++failures_;
        if (examples_.size() < 25) examples_.push_back(std::move(text));
    }
    long failures() const noexcept { return failures_; }

    void print() const {
        std::printf("  answers (kind, code: count):\n");
        for (const auto& [key, n] : counts_) std::printf("    %-40s %ld\n", key.c_str(), n);
        for (const auto& e : examples_) std::printf("  UNACCEPTABLE: %s\n", e.c_str());
        std::fflush(stdout);
    }

    static std::string hex(HRESULT hr) {
        char text[16];
        std::snprintf(text, sizeof(text), "0x%08lX", static_cast<unsigned long>(hr));
        return text;
    }

private:
    std::map<std::string, long> counts_;
    std::vector<std::string> examples_;
    long failures_ = 0;
};

}  // namespace tav::reliability
