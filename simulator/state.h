#pragma once
// The state every object of the simulated SDK in this process shares, and the
// controller prepares: readers, the call log, failures and answers for the
// next calls, the operations by creation order, the AutoPlay script.
// Apartment-threaded like the SDK it stands in for: one thread uses it.
#include <windows.h>

#include "simulator/com/values.h"
#include "simulator/script.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tav::sim {

class operation_core;

struct compare_answer {
    VARIANT_BOOL verdict;
    unique_variant score;
};

class state {
public:
    std::vector<std::wstring> readers;

    // The call log.
    void record(std::wstring_view line) noexcept;
    const std::wstring& log() const noexcept { return log_; }
    // Gives the memory back too: soak runs measure the process's heap.
    void clear_log() noexcept { std::wstring().swap(log_); }

    // Failures prepared for the next call of a name.
    void fail_next(std::wstring_view call, HRESULT hr) { failures_[std::wstring(call)] = hr; }
    HRESULT take_failure(std::wstring_view call) noexcept;

    std::optional<compare_answer> next_compare;

    // Objects alive (controllers not counted); see live_object.
    long live = 0;

    // Operations numbered by creation order from 1; only those alive are kept,
    // so that a process making operations by the ten thousand does not grow.
    long add_operation(operation_core* op);
    void remove_operation(long number) noexcept;
    long operation_count() const noexcept { return operations_made_; }
    operation_core* operation(long number) const noexcept;
    long target = 0;
    // The target operation, or nullptr with error information set.
    operation_core* target_operation() noexcept;

    // Templates alive, so that the matcher can tell its own from others.
    std::set<const void*> templates;
    // Whether they answer QueryInterface for the interface of the import call.
    bool templates_answer_import_query = false;

    std::vector<script_step> autoplay;
    long autoplay_pause_ms = default_pause_ms;

    long delivered = 0;
    long samples_made = 0;

    void reset();

private:
    std::wstring log_;
    std::map<std::wstring, HRESULT, std::less<>> failures_;
    std::map<long, operation_core*> operations_;
    long operations_made_ = 0;
};

state& the_state() noexcept;

// A member of every simulated SDK object: counts it as alive.
struct live_object {
    live_object() noexcept { ++the_state().live; }
    ~live_object() { --the_state().live; }
    live_object(const live_object&) = delete;
    live_object& operator=(const live_object&) = delete;
};

}  // namespace tav::sim
