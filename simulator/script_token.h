#pragma once
// The tokens of an AutoPlay script, shared by the controller's AutoPlay and
// by the described play (tavsim play), so that both read one language.
//   qN       a sample picture (looking like quality N), then SampleQuality N
//   sample   a sample picture of good quality alone
//   done:F   Done with a template of finger F (-1 an empty reference, -2 no template)
//   error:C  Error with code C
#include <string_view>
#include <vector>

namespace tav::sim {

// The pause before each scripted event, unless one is set, and the longest.
inline constexpr long default_pause_ms = 300;
inline constexpr long longest_pause_ms = 60000;

struct script_step {
    enum class kind { sample, quality, done, error } what;
    long value;  // the sample's look, the quality code, the finger, the error code

    bool operator==(const script_step&) const = default;
};

// Appends the events one token stands for; false (nothing appended) when the
// token is none of the above.
bool read_script_token(std::wstring_view token, std::vector<script_step>& steps);

}  // namespace tav::sim
