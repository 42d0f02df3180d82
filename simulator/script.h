#pragma once
// AutoPlay scripts: what a reader delivers after a start call, as text.
//   qN       a sample picture (looking like quality N), then SampleQuality N
//   sample   a sample picture of good quality alone
//   done:F   Done with a template of finger F (-1 an empty reference, -2 no template)
//   error:C  Error with code C
// Tokens are separated by blanks, e.g. "q3 q0 q0 q5 q0 q0 done:7".
#include <windows.h>

#include <string_view>
#include <vector>

namespace tav::sim {

struct script_step {
    enum class kind { sample, quality, done, error } what;
    long value;  // the sample's look, the quality code, the finger, the error code

    bool operator==(const script_step&) const = default;
};

// E_INVALIDARG with error information naming the first token it cannot read.
HRESULT parse_script(std::wstring_view text, std::vector<script_step>& out) noexcept;

}  // namespace tav::sim
