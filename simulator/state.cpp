#include "simulator/state.h"

#include "simulator/controller_interface.h"
#include "simulator/failure.h"

namespace tav::sim {

void state::record(std::wstring_view line) noexcept {
    try {
        log_.append(line);
        log_.push_back(L'\n');
    } catch (...) {
        // a log that cannot grow keeps what it has
    }
}

HRESULT state::take_failure(std::wstring_view call) noexcept {
    const auto found = failures_.find(call);
    if (found == failures_.end()) return S_OK;
    const HRESULT hr = found->second;
    failures_.erase(found);
    return hr;
}

long state::add_operation(operation_core* op) {
    operations_.emplace(operations_made_ + 1, op);
    return ++operations_made_;
}

void state::remove_operation(long number) noexcept { operations_.erase(number); }

operation_core* state::operation(long number) const noexcept {
    const auto found = operations_.find(number);
    return found == operations_.end() ? nullptr : found->second;
}

operation_core* state::target_operation() noexcept {
    if (target > 0) {
        if (operation_core* op = operation(target)) return op;
        fail(e_no_operation, L"The target operation does not exist (any more)");
        return nullptr;
    }
    if (!operations_.empty()) return operations_.rbegin()->second;
    fail(e_no_operation, L"No operation is alive");
    return nullptr;
}

void state::reset() {
    readers.clear();
    clear_log();
    failures_.clear();
    next_compare.reset();
    target = 0;
    autoplay.clear();
    autoplay_pause_ms = default_pause_ms;
    delivered = 0;
    templates_answer_import_query = false;
}

state& the_state() noexcept {
    static state shared;
    return shared;
}

}  // namespace tav::sim
