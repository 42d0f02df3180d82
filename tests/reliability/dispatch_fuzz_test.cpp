// Randomized late-bound calls on both controls, the way a careless or hostile
// host could make them: known and unknown members, every combination of
// invoke flags, 0 to 10 arguments of every type, named arguments, missing
// parameter blocks and result places, odd names. Every answer must be S_OK or
// a refusal a caller can handle; nothing may crash, hang or leak. SDK events
// with random arguments arrive in between, as a misbehaving SDK could send.
#include "tests/reliability/framed_container.h"
#include "tests/support/done_sink.h"
#include "tests/reliability/foreign_objects.h"
#include "tests/reliability/fuzz_arguments.h"
#include "tests/reliability/fuzz_outcomes.h"
#include "tests/reliability/member_table.h"
#include "tests/reliability/reliability_session.h"

#include "framework/safearray.h"
#include "framework/variant.h"

#include <cwctype>
#include <memory>

namespace tav::reliability {
namespace {

constexpr DISPID odd_dispids[] = {DISPID_VALUE, DISPID_UNKNOWN, DISPID_PROPERTYPUT, DISPID_NEWENUM,
                                  DISPID_EVALUATE, DISPID_CONSTRUCTOR, DISPID_DESTRUCTOR, DISPID_COLLECT,
                                  -501, -514, -515, -552, -709, 1, 2, 4, 5, 6,
                                  0x60000000, 0x60000001, 0x60000002,  // IUnknown's members
                                  0x60010000, 0x60010001, 0x60010002, 0x60010003,  // IDispatch's
                                  0x60020000, 0x60030000, 0x60030002, 0x68030001, 0x40000000, 0x7FFFFFFF,
                                  static_cast<DISPID>(0x80000000)};
constexpr LCID locales[] = {0, LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT, 0x409, 0x407, 0x411, 0x7FFFFFFF};

template <class Interface, class Object>
com_ptr<Interface> as(com_ptr<Object>&& object) {
    return com_ptr<Interface>::attach(object.detach());
}

unique_variant text_value(const std::wstring& text) {
    unique_variant v;
    V_VT(v.put()) = VT_BSTR;
    V_BSTR(v.addr()) = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return v;
}

struct fuzz_control {
    const char* name;
    const CLSID* clsid;
    const IID* dual;
    const IID* events;
    std::vector<member_signature> members;
    com_ptr<IUnknown> unknown;
    com_ptr<IDispatch> dispatch;
    std::unique_ptr<framed_container> host;
    com_ptr<support::done_sink> sink;

    void release() {
        host.reset();
        dispatch.reset();
        unknown.reset();
        sink.reset();
    }
};

// A folder of the run's own as the current one: members that write files
// (SaveImage) write what the fuzz names there, and it goes at the end.
class scratch_folder {
public:
    scratch_folder() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        path_ = std::wstring(temp) + L"tavlayer-fuzz-" + std::to_wstring(GetCurrentProcessId());
        GetCurrentDirectoryW(MAX_PATH, previous_);
        CreateDirectoryW(path_.c_str(), nullptr);
        SetCurrentDirectoryW(path_.c_str());
    }
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;
    ~scratch_folder() {
        SetCurrentDirectoryW(previous_);
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((path_ + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                DeleteFileW((path_ + L"\\" + found.cFileName).c_str());
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(path_.c_str());
    }

private:
    std::wstring path_;
    wchar_t previous_[MAX_PATH] = {};
};

class DispatchFuzz : public reliability_session {
protected:
    void SetUp() override {
        reliability_session::SetUp();
        if (HasFatalFailure()) return;
        scratch = std::make_unique<scratch_folder>();
        for (LONG finger = 0; finger < 4; ++finger) {
            world.template_texts.push_back(template_hex(finger));
            unique_variant bytes;
            sim->TemplateBytes(finger, bytes.put());
            std::vector<BYTE> copy;
            if (bytes.type() == (VT_ARRAY | VT_UI1)) {
                safearray_lock lock(V_ARRAY(bytes.addr()));
                const BYTE* data = lock.data<const BYTE>();
                copy.assign(data, data + V_ARRAY(bytes.addr())->rgsabound[0].cElements);
            }
            world.template_bytes.push_back(std::move(copy));
        }
        world.dispatches.push_back(as<IDispatch>(make<foreign_dispatch>(unique_variant::of_i4(2))));
        world.dispatches.push_back(as<IDispatch>(make<foreign_dispatch>(text_value(world.template_texts[0]))));
        world.dispatches.push_back(as<IDispatch>(make<foreign_dispatch>(unique_variant())));
        world.dispatches.push_back(com_ptr<IDispatch>::from(sim.get()));
        world.unknown = as<IUnknown>(make<foreign_unknown>());
        world.record = as<IRecordInfo>(make<foreign_record>());
    }

    void TearDown() override {
        for (fuzz_control& c : controls) c.release();
        world = fuzz_world{};
        scratch.reset();
        reliability_session::TearDown();
    }

    // New controls, in a container or not; the old ones are released.
    void renew_controls(random_source& random, bool hosted = false) {
        world.dispatches.resize(4);  // the controls are not kept as argument values across renewals
        for (fuzz_control& c : controls) {
            c.release();
            c.unknown = library.make(*c.clsid);
            ASSERT_TRUE(c.unknown) << c.name;
            if (hosted || random.chance(50)) {
                c.host = std::make_unique<framed_container>(300, 200);
                if (c.host->ready()) c.host->attach(c.unknown.get());
            }
            ASSERT_EQ(c.unknown->QueryInterface(IID_IDispatch, c.dispatch.put_void()), S_OK);
            if (c.members.empty()) c.members = members_of(c.dispatch.get());
            if (random.chance(70)) {
                c.sink = support::advise_done(c.unknown.get(), *c.events);
            }
            world.dispatches.push_back(c.dispatch.copy());
        }
    }

    void tour_once_for_the_process() {
        const auto reg = controls[0].unknown.try_query<_RegTav>();
        const auto ver = controls[1].unknown.try_query<_VerTav>();
        ASSERT_TRUE(reg && ver);
        reg->Create();
        reg->Run();
        sim->RaiseSampleReady();
        sim->RaiseSampleQuality(0);
        ver->Create();
        ver->Run();
        sim->RaiseSampleReady();
        sim->RaiseSampleQuality(3);
        sim->RaiseError(5);        // a box with no icon
        ver->put_SetPriority(0);   // a box with the stop sign
        sim->RaiseDone(1);
        const unique_bstr file(L"sample.bmp");
        BSTR path = file.get();
        ver->SaveImage(&path);
        pump_messages();
    }

    void invoke_once(fuzz_control& target, fuzz_control& other, random_source& random);
    void names_once(fuzz_control& target, random_source& random);
    void type_info_once(fuzz_control& target, random_source& random);
    void sdk_event_once(random_source& random);

    std::unique_ptr<scratch_folder> scratch;
    fuzz_world world;
    fuzz_control controls[2] = {{"RegTav", &CLSID_RegTav, &IID__RegTav, &DIID___RegTav, {}, {}, {}, {}, {}},
                                {"VerTav", &CLSID_VerTav, &IID__VerTav, &DIID___VerTav, {}, {}, {}, {}, {}}};
    outcome_tally tally;
    long long invokes = 0;
    std::string current;  // the call being made, for the crash report
};

void DispatchFuzz::invoke_once(fuzz_control& target, fuzz_control& other, random_source& random) {
    const member_signature* member = nullptr;
    DISPID id;
    const uint32_t pick = random.below(100);
    if (pick < 65 && !target.members.empty()) {
        member = &target.members[random.below(static_cast<uint32_t>(target.members.size()))];
        id = member->id;
    } else if (pick < 75 && !other.members.empty()) {
        id = other.members[random.below(static_cast<uint32_t>(other.members.size()))].id;
    } else {
        id = random.chance(85) ? random.one_of(odd_dispids) : static_cast<DISPID>(random.next());
    }

    WORD flags;
    const uint32_t flag_pick = random.below(100);
    if (member && flag_pick < 45)
        flags = member->flags == DISPATCH_METHOD && random.chance(30) ? WORD(DISPATCH_METHOD | DISPATCH_PROPERTYGET)
                                                                     : member->flags;
    else if (flag_pick < 92)
        flags = static_cast<WORD>(random.below(16));
    else
        flags = static_cast<WORD>(random.next());

    fuzz_arguments arguments(random, world);
    if (member && random.chance(55)) {
        // As many as declared, now and then one too few or too many.
        size_t count = member->parameters.size();
        if (random.chance(10)) count = count ? count - 1 : 1;
        if (random.chance(10)) ++count;
        for (size_t i = count; i-- > 0;) {
            if (i < member->parameters.size())
                arguments.add_for(member->parameters[i]);
            else
                arguments.add_any();
        }
    } else {
        const uint32_t count = random.chance(70) ? random.below(4) : random.below(11);
        for (uint32_t i = 0; i < count; ++i) arguments.add_any();
    }

    DISPID named[12];
    UINT named_count = 0;
    if (arguments.count() > 0) {
        if ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) && random.chance(70)) {
            named[named_count++] = DISPID_PROPERTYPUT;
        } else if (random.chance(12)) {
            const DISPID ids[] = {DISPID_PROPERTYPUT, 0, 1, 2, 3, -1, 10, static_cast<DISPID>(random.next())};
            named_count = 1 + random.below(arguments.count());
            for (UINT i = 0; i < named_count; ++i) named[i] = random.one_of(ids);
        }
    }
    DISPPARAMS params{arguments.data(), named_count ? named : nullptr, arguments.count(), named_count};
    DISPPARAMS* given = &params;
    const uint32_t hole = random.below(100);
    if (hole < 4)
        given = nullptr;
    else if (hole < 7 && params.cArgs)
        params.rgvarg = nullptr;
    else if (hole < 10) {
        params.rgdispidNamedArgs = nullptr;
        params.cNamedArgs = params.cNamedArgs ? params.cNamedArgs : 1;
    } else if (hole < 12)
        params.cNamedArgs = params.cArgs + 1 + random.below(3);
    if (params.cNamedArgs && params.rgdispidNamedArgs == named)
        for (UINT i = named_count; i < params.cNamedArgs && i < 12; ++i) named[i] = DISPID_PROPERTYPUT;
    if (params.cNamedArgs > 12 && params.rgdispidNamedArgs) params.cNamedArgs = 12;

    const IID* riid = random.chance(95) ? &IID_NULL : random.chance(50) ? &IID_IDispatch : target.dual;
    const LCID lcid = random.one_of(locales);
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception{};
    UINT bad_argument = 0xDEAD;
    VARIANT* result_place = random.chance(30) ? nullptr : &result;
    EXCEPINFO* exception_place = random.chance(30) ? nullptr : &exception;
    UINT* argument_place = random.chance(30) ? nullptr : &bad_argument;

    char head[160];
    std::snprintf(head, sizeof(head), "%s Invoke(0x%08lX, flags 0x%04X, %u args, %u named%s%s)", target.name,
                  static_cast<unsigned long>(id), flags, params.cArgs, params.cNamedArgs,
                  given ? "" : ", no DISPPARAMS", params.cArgs && !params.rgvarg ? ", no rgvarg" : "");
    current = head + arguments.describe();
    note_detail(current);

    const HRESULT hr =
        target.dispatch->Invoke(id, *riid, lcid, flags, given, result_place, exception_place, argument_place);
    ++invokes;

    if (hr == DISP_E_EXCEPTION && exception_place) {
        if (exception.pfnDeferredFillIn) exception.pfnDeferredFillIn(&exception);
        const HRESULT code = exception.scode ? exception.scode : static_cast<HRESULT>(exception.wCode);
        tally.count("exception", code);
        if (!acceptable_failure(code) || code == DISP_E_EXCEPTION)
            tally.fail(current + ": exception code " + outcome_tally::hex(code));
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
    } else {
        tally.count(SUCCEEDED(hr) ? "success" : "refusal", hr);
        if (FAILED(hr) ? !acceptable_failure(hr) : (hr != S_OK && hr != S_FALSE))
            tally.fail(current + ": " + outcome_tally::hex(hr));
    }
    if (result_place) {
        if (FAILED(hr) && V_VT(&result) != VT_EMPTY)
            tally.fail(current + ": a failed call left a result of type " + std::to_string(V_VT(&result)));
        if (FAILED(VariantClear(&result)))
            tally.fail(current + ": the result cannot be cleared, type " + std::to_string(V_VT(&result)));
    }
}

void DispatchFuzz::names_once(fuzz_control& target, random_source& random) {
    std::vector<std::wstring> pool = {L"", L"QueryInterface", L"AddRef", L"Release", L"GetTypeInfoCount",
                                      L"GetTypeInfo", L"GetIDsOfNames", L"Invoke", L"Done", L"op_Done",
                                      L"sampleIndex", L"templateText", L" Create", L"Create ", L"Cr\x00e9" L"ate",
                                      L"\x0421reate", L"\xFFFF", L"\xD800", std::wstring(L"Create\0x", 8),
                                      std::wstring(100000, L'A'), std::wstring(300, L'R')};
    for (const fuzz_control& c : controls)
        for (const member_signature& m : c.members) {
            pool.push_back(m.name);
            std::wstring lower = m.name, upper = m.name;
            for (wchar_t& ch : lower) ch = static_cast<wchar_t>(std::towlower(ch));
            for (wchar_t& ch : upper) ch = static_cast<wchar_t>(std::towupper(ch));
            pool.push_back(lower);
            pool.push_back(upper);
            for (const std::wstring& p : m.parameter_names) pool.push_back(p);
        }
    const uint32_t shape = random.below(100);
    const UINT count = shape < 70 ? 1 : shape < 78 ? 0 : 2 + random.below(5);
    std::vector<std::wstring> names(count);
    std::vector<LPOLESTR> pointers(count + 1, nullptr);
    for (UINT i = 0; i < count; ++i) {
        names[i] = pool[random.below(static_cast<uint32_t>(pool.size()))];
        pointers[i] = random.chance(3) ? nullptr : names[i].data();
    }
    std::vector<DISPID> ids(count + 1, 0x12345678);
    const IID* riid = random.chance(95) ? &IID_NULL : &IID_IDispatch;
    LPOLESTR* name_place = random.chance(3) ? nullptr : pointers.data();
    DISPID* id_place = random.chance(3) ? nullptr : ids.data();
    current = std::string(target.name) + " GetIDsOfNames(" + std::to_string(count) + " names" +
              (name_place ? "" : ", no names array") + (id_place ? "" : ", no ids array") + ")";
    note_detail(current);

    const HRESULT hr = target.dispatch->GetIDsOfNames(*riid, name_place, count, random.one_of(locales), id_place);
    tally.count("names", hr);
    if (hr != S_OK && !acceptable_failure(hr)) tally.fail(current + ": " + outcome_tally::hex(hr));
    if (hr == S_OK && count >= 1 && name_place && id_place && pointers[0]) {
        for (const member_signature& m : target.members)
            if (_wcsicmp(m.name.c_str(), names[0].c_str()) == 0 && names[0].size() == m.name.size() &&
                ids[0] != m.id)
                tally.fail(current + ": a member's name gave another identifier");
    }
}

void DispatchFuzz::type_info_once(fuzz_control& target, random_source& random) {
    current = std::string(target.name) + " GetTypeInfo";
    note_detail(current);
    UINT count = 0;
    tally.count("type info count", target.dispatch->GetTypeInfoCount(random.chance(20) ? nullptr : &count));
    const UINT indexes[] = {0, 0, 1, 2, static_cast<UINT>(-1), 0x7FFFFFFF};
    com_ptr<ITypeInfo> info;
    const HRESULT hr = target.dispatch->GetTypeInfo(random.one_of(indexes), random.one_of(locales),
                                                    random.chance(20) ? nullptr : info.put());
    tally.count("type info", hr);
    if (hr != S_OK && !acceptable_failure(hr)) tally.fail(current + ": " + outcome_tally::hex(hr));
}

void DispatchFuzz::sdk_event_once(random_source& random) {
    const uint32_t kind = random.below(100);
    current = "SDK event " + std::to_string(kind);
    note_detail(current);
    if (kind < 25) {
        sim->RaiseSampleReady();
    } else if (kind < 50) {
        const LONG codes[] = {0, 1, 3, 5, 7, 8, -1, 0x7FFFFFFF};
        sim->RaiseSampleQuality(random.one_of(codes));
    } else if (kind < 65) {
        sim->RaiseDone(static_cast<LONG>(random.below(6)) - 2);
    } else if (kind < 72) {
        sim->RaiseError(static_cast<LONG>(random.next()));
    } else {
        // Any event identifier with any argument: what a broken SDK could send.
        const LONG ids[] = {1, 4, 5, 6, 0, 2, 3, 7, -1};
        fuzz_arguments argument(random, world);
        VARIANT value = argument.any_value();
        current += " Raise(" + std::to_string(V_VT(&value)) + ")";
        note_detail(current);
        sim->Raise(random.chance(90) ? random.one_of(ids) : static_cast<LONG>(random.next()), value);
        VariantClear(&value);
    }
}

// Every so many calls the controls are replaced (in a container or bare), so
// that calls meet new, used, active and inactive controls alike.
TEST_F(DispatchFuzz, RandomCallsOnBothControlsGetOnlyAcceptedAnswersAndLeakNothing) {
    const long long per_control = settings().pick(3000ll, 100000ll);
    const long long total = per_control * 2;
    const long long warm_up = std::min<long long>(1000, total / 4);
    std::printf("dispatch fuzz: %lld Invoke calls per control, and names, type info and SDK events between\n",
                per_control);
    std::printf("  measures: %s\n", describe_measures().c_str());
    resource_figures baseline;
    const DWORD start = GetTickCount();

    // The warm-up starts in a container with a tour of what Wine makes once
    // for the process and keeps (the first picture, the first boxes with and
    // without an icon), so that it is in the baseline whatever the seed.
    random_source setup(settings().seed, 0xC0FFEE);
    renew_controls(setup, true);
    ASSERT_FALSE(HasFatalFailure());
    tour_once_for_the_process();
    long long step = 0;
    while (invokes < total) {
        ++step;
        random_source random(settings().seed, static_cast<uint64_t>(step));
        note_progress("dispatch fuzz", step);
        if (invokes >= warm_up && baseline.live_objects < 0) {
            for (fuzz_control& c : controls) c.release();
            world.dispatches.resize(4);
            baseline = figures();
            print_figures("baseline after warm-up", baseline);
            renew_controls(random);
            ASSERT_FALSE(HasFatalFailure());
        } else if (step % 997 == 0) {
            renew_controls(random);
            ASSERT_FALSE(HasFatalFailure());
        }
        fuzz_control& target = controls[random.below(2)];
        fuzz_control& other = &target == &controls[0] ? controls[1] : controls[0];
        const uint32_t action = random.below(100);
        if (action < 85)
            invoke_once(target, other, random);
        else if (action < 93)
            names_once(target, random);
        else if (action < 95)
            type_info_once(target, random);
        else
            sdk_event_once(random);
        if (step % 64 == 0) {
            pump_messages();
            sim->ClearLog();  // the log keeps its largest size: it stays small
        }
        if (step % 2000 == 0) {
            HANDLE heaps[64];
            const DWORD n = GetProcessHeaps(64, heaps);
            for (DWORD h = 0; h < n && h < 64; ++h)
                if (!HeapValidate(heaps[h], 0, nullptr)) tally.fail("a heap is damaged near step " + std::to_string(step));
        }
    }
    note_progress("dispatch fuzz: releasing", step);
    for (fuzz_control& c : controls) c.release();
    world.dispatches.resize(4);
    const resource_figures end = figures();
    print_figures("end", end);
    std::printf("  %lld Invoke calls, %lld steps in %lu ms; %ld message boxes answered\n", invokes, step,
                static_cast<unsigned long>(GetTickCount() - start), boxes.answered());
    tally.print();
    EXPECT_EQ(tally.failures(), 0) << "answers outside the accepted codes (listed above)";
    const std::string leaks = leaks_between(baseline, end);
    EXPECT_TRUE(leaks.empty()) << leaks;
}

}  // namespace
}  // namespace tav::reliability
