#pragma once
// The arguments of one fuzzed call: random VARIANTs of every type, by value
// and by reference, well formed for the type they claim (a caller that lies
// about a pointer is outside any contract), and everything they point at,
// owned here and freed after the call whatever the callee did to it.
#include "tests/reliability/member_table.h"
#include "tests/reliability/run_settings.h"

#include "framework/com_ptr.h"

#include <oaidl.h>

#include <deque>
#include <string>
#include <vector>

namespace tav::reliability {

// What argument values may point at.
struct fuzz_world {
    std::vector<std::wstring> template_texts;  // TemplateText of real templates
    std::vector<std::vector<BYTE>> template_bytes;
    std::vector<com_ptr<IDispatch>> dispatches;  // foreign ones, the controls, the controller
    com_ptr<IUnknown> unknown;                   // no IDispatch
    com_ptr<IRecordInfo> record;
};

class fuzz_arguments {
public:
    fuzz_arguments(random_source& random, const fuzz_world& world) noexcept : random_(random), world_(world) {}
    fuzz_arguments(const fuzz_arguments&) = delete;
    fuzz_arguments& operator=(const fuzz_arguments&) = delete;
    ~fuzz_arguments();

    // Appends one argument (arguments go in rgvarg order, last parameter first).
    void add_any();
    // Appends a value a script or a VB host could send for that parameter.
    void add_for(const parameter_type& declared);

    VARIANT* data() noexcept { return values_.empty() ? nullptr : values_.data(); }
    UINT count() const noexcept { return static_cast<UINT>(values_.size()); }

    // Short, for a crash report: the type of each argument.
    std::string describe() const;

    // A random by-value VARIANT (any type), owned by the caller.
    VARIANT any_value();

private:
    VARIANT scalar(VARTYPE vt);
    VARIANT by_reference(VARTYPE vt);
    BSTR string();
    SAFEARRAY* array(VARTYPE element);
    IDispatch* dispatch();
    VARTYPE any_type();

    random_source& random_;
    const fuzz_world& world_;
    std::vector<VARIANT> values_;
    std::deque<VARIANT> cells_;  // what by-reference values point at
    std::deque<DECIMAL> decimals_;
};

}  // namespace tav::reliability
