#pragma once
// A control's side of the SDK as small as it gets: a COM object that owns its
// operation and its reader list in event-connected members, exactly as the
// controls do, and writes down what its handlers were given.
#include "framework/error.h"
#include "framework/implements.h"
#include "framework/safearray.h"
#include "framework/variant.h"
#include "sdk/calls.h"
#include "sdk/event_member.h"
#include "sdk/identifiers.h"

#include <functional>
#include <string>
#include <vector>

namespace tav::test {

template <class Operation, const IID& source>
class fake_control final : public implements<fake_control<Operation, source>, unguarded<IPersist>> {
public:
    static inline int alive = 0;
    fake_control() { ++alive; }
    ~fake_control() override { --alive; }

    STDMETHODIMP GetClassID(CLSID* id) noexcept override {
        *id = GUID_NULL;
        return S_OK;
    }

    sdk::event_member<Operation> op{source, this->identity(), {
        sdk::event_handler::on_object(sdk::dispid_done, [this](IDispatch* t) { return op_Done(t); }),
        sdk::event_handler::on_code(sdk::dispid_error, [this](LONG code) { return note(L"Error " + std::to_wstring(code)); }),
        sdk::event_handler::on_object(sdk::dispid_sample_ready, [this](IDispatch* sample) {
            return note(sample ? L"SampleReady" : L"SampleReady null");
        }),
        sdk::event_handler::on_code(sdk::dispid_sample_quality, [this](LONG q) { return note(L"SampleQuality " + std::to_wstring(q)); }),
    }};
    sdk::event_member<sdk::reader_list> myDevices{sdk::diid_reader_list_events, this->identity()};

    // What the handlers heard, one line per event.
    std::vector<std::wstring> heard;
    // Runs inside every handler, after it noted its event; its failure is the handler's.
    std::function<HRESULT()> inside_handler;

private:
    HRESULT note(std::wstring line) {
        heard.push_back(std::move(line));
        return inside_handler ? inside_handler() : S_OK;
    }

    // "Done" and the exported bytes in hex, as the enrollment control turns them into text.
    HRESULT op_Done(IDispatch* template_object) {
        if (!template_object) return note(L"Done null");
        unique_variant bytes;
        const HRESULT hr = sdk::export_template(template_object, bytes);
        if (FAILED(hr)) {
            heard.push_back(L"Done, no export");
            return hr;
        }
        std::wstring hex;
        if (V_VT(&bytes.get()) == (VT_ARRAY | VT_UI1)) {
            safearray_lock lock(V_ARRAY(&bytes.get()));
            for (ULONG i = 0; i < V_ARRAY(&bytes.get())->rgsabound[0].cElements; ++i) {
                wchar_t pair[3];
                wsprintfW(pair, L"%02X", lock.data<const BYTE>()[i]);
                hex += pair;
            }
        }
        return note(L"Done " + hex);
    }
};

using fake_enrollment_control = fake_control<sdk::enrollment_op, sdk::diid_enrollment_events>;
using fake_verification_control = fake_control<sdk::verify_capture_op, sdk::diid_verify_capture_events>;

}  // namespace tav::test
