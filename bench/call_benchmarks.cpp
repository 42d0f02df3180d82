#include "bench/benchmarks.h"

#include "bench/stopwatch.h"
#include "framework/variant.h"
#include "sdk/calls.h"

#include <vector>

namespace tav::bench {
namespace {

com_ptr<ITypeInfo> vtable_view(IDispatch* dual) {
    com_ptr<ITypeInfo> dispatch_view;
    com_ptr<ITypeInfo> vtable;
    HREFTYPE ref = 0;
    if (SUCCEEDED(dual->GetTypeInfo(0, 0, dispatch_view.put())) &&
        SUCCEEDED(dispatch_view->GetRefTypeOfImplType(static_cast<UINT>(-1), &ref)))
        dispatch_view->GetRefTypeInfo(ref, vtable.put());
    return vtable;
}

VARIANT by_reference(VARTYPE vt, void* target) {
    VARIANT v;
    V_VT(&v) = static_cast<VARTYPE>(VT_BYREF | vt);
    V_BYREF(&v) = target;
    return v;
}

// Invoke with what a caller passes; the result is cleared.
void invoke(IDispatch* on, DISPID id, WORD flags, std::vector<VARIANT>& arguments, bool named_put = false) {
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{arguments.data(), named_put ? &put : nullptr, static_cast<UINT>(arguments.size()),
                      named_put ? 1u : 0u};
    VARIANT result;
    VariantInit(&result);
    on->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &result, nullptr, nullptr);
    VariantClear(&result);
}

void invoke_by_name(IDispatch* on, const wchar_t* name, WORD flags, std::vector<VARIANT>& arguments,
                    bool named_put = false) {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    on->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    invoke(on, id, flags, arguments, named_put);
}

void type_info_invoke(ITypeInfo* info, void* instance, DISPID id, WORD flags, std::vector<VARIANT>& arguments,
                      bool named_put = false) {
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{arguments.data(), named_put ? &put : nullptr, static_cast<UINT>(arguments.size()),
                      named_put ? 1u : 0u};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception{};
    UINT bad = 0;
    info->Invoke(instance, id, flags, &params, &result, &exception, &bad);
    VariantClear(&result);
}

}  // namespace

void benchmark_calls(bench_session& session, const bench_settings& settings) {
    std::printf("\n### Calls: vtable, late-bound by identifier and by name\n");
    hosted reg_host;
    hosted ver_host;
    if (!reg_host.open(session, CLSID_RegTav, 546, 251) || !ver_host.open(session, CLSID_VerTav, 130, 253)) {
        std::printf("\nthe controls cannot be hosted\n");
        return;
    }
    com_ptr<_RegTav> reg;
    com_ptr<_VerTav> ver;
    reg_host.control->QueryInterface(IID__RegTav, reg.put_void());
    ver_host.control->QueryInterface(IID__VerTav, ver.put_void());
    IDispatch* reg_dispatch = reg.get();
    IDispatch* ver_dispatch = ver.get();

    // Both through a whole capture: RegTav holds a template, VerTav a captured finger.
    reg->Create();
    reg->Run();
    for (int i = 0; i < 4; ++i) {
        session.sim->RaiseSampleReady();
        session.sim->RaiseSampleQuality(0);
    }
    session.sim->RaiseDone(0);
    ver->Create();
    ver->Run();
    session.sim->RaiseSampleReady();
    session.sim->RaiseSampleQuality(0);
    session.sim->RaiseDone(1);
    session.sim->ClearLog();

    const com_ptr<ITypeInfo> reg_info = vtable_view(reg_dispatch);
    const com_ptr<ITypeInfo> ver_info = vtable_view(ver_dispatch);
    std::vector<VARIANT> none;

    // The floor: the type library's own Invoke of a member that does nothing
    // (Results reads one member and calls nothing).
    auto floor = [&](long n) {
        for (long i = 0; i < n; ++i)
            type_info_invoke(ver_info.get(), static_cast<_VerTav*>(ver.get()), DISPID__VerTav_Results,
                             DISPATCH_METHOD, none);
    };

    {
        comparison c("GetTemplate (RegTav, template of " + std::to_string(session.template_hex(0).size()) +
                     " characters)");
        c.add("floor: ITypeInfo::Invoke of Results", floor);
        c.add("vtable", [&](long n) {
            for (long i = 0; i < n; ++i) {
                BSTR text = nullptr;
                reg->GetTemplate(&text);
                SysFreeString(text);
            }
        });
        c.add("ITypeInfo::Invoke of GetTemplate", [&](long n) {
            for (long i = 0; i < n; ++i)
                type_info_invoke(reg_info.get(), static_cast<_RegTav*>(reg.get()), DISPID__RegTav_GetTemplate,
                                 DISPATCH_METHOD, none);
        });
        c.add("IDispatch::Invoke by DISPID", [&](long n) {
            for (long i = 0; i < n; ++i)
                invoke(reg_dispatch, DISPID__RegTav_GetTemplate, DISPATCH_METHOD | DISPATCH_PROPERTYGET, none);
        });
        c.add("IDispatch by name (GetIDsOfNames + Invoke)", [&](long n) {
            for (long i = 0; i < n; ++i)
                invoke_by_name(reg_dispatch, L"GetTemplate", DISPATCH_METHOD | DISPATCH_PROPERTYGET, none);
        });
        c.between([&] { session.sim->ClearLog(); });
        c.run(settings.repetitions, settings.batch_ms);
        c.print();
    }

    {
        const unique_bstr stored(session.template_hex(1));
        BSTR text = stored.get();
        double score = 0;
        double level = 2;
        LONG verdict = 0;
        // What a VB host passes (typed references) and what a script passes (variables).
        std::vector<VARIANT> typed = {by_reference(VT_R8, &level), by_reference(VT_R8, &score),
                                      by_reference(VT_BSTR, &text)};
        VARIANT script_text, script_score, script_level;
        V_VT(&script_text) = VT_BSTR;
        V_BSTR(&script_text) = stored.get();
        V_VT(&script_score) = VT_EMPTY;
        V_VT(&script_level) = VT_I4;
        V_I4(&script_level) = 2;
        std::vector<VARIANT> script = {by_reference(VT_VARIANT, &script_level),
                                       by_reference(VT_VARIANT, &script_score),
                                       by_reference(VT_VARIANT, &script_text)};
        // The SDK's share: what Compare asks of it, called directly.
        com_ptr<sdk::matcher> matcher;
        sdk::create_matcher(matcher);
        com_ptr<sdk::sdk_template> captured;
        unique_variant captured_bytes;
        session.sim->TemplateBytes(1, captured_bytes.put());
        sdk::create_template(captured);
        sdk::import_template(captured.get(), captured_bytes.get());

        comparison c("Compare (VerTav, a matching template)");
        c.add("floor: ITypeInfo::Invoke of Results", floor);
        c.add("SDK work alone: new template, import, level, compare", [&](long n) {
            for (long i = 0; i < n; ++i) {
                com_ptr<sdk::sdk_template> reference;
                sdk::create_template(reference);
                sdk::import_template(reference.get(), captured_bytes.get());
                sdk::set_security_level(matcher.get(), level);
                VARIANT_BOOL match = 0;
                unique_variant s;
                sdk::compare(matcher.get(), reference.get(), captured.get(), match, s);
            }
        });
        c.add("vtable", [&](long n) {
            for (long i = 0; i < n; ++i) ver->Compare(&text, &score, &level, &verdict);
        });
        c.add("ITypeInfo::Invoke of Compare", [&](long n) {
            for (long i = 0; i < n; ++i)
                type_info_invoke(ver_info.get(), static_cast<_VerTav*>(ver.get()), DISPID__VerTav_Compare,
                                 DISPATCH_METHOD, typed);
        });
        c.add("IDispatch::Invoke by DISPID, typed references", [&](long n) {
            for (long i = 0; i < n; ++i) invoke(ver_dispatch, DISPID__VerTav_Compare, DISPATCH_METHOD, typed);
        });
        c.add("IDispatch::Invoke by DISPID, script variables", [&](long n) {
            for (long i = 0; i < n; ++i) invoke(ver_dispatch, DISPID__VerTav_Compare, DISPATCH_METHOD, script);
        });
        c.add("IDispatch by name, typed references", [&](long n) {
            for (long i = 0; i < n; ++i) invoke_by_name(ver_dispatch, L"Compare", DISPATCH_METHOD, typed);
        });
        c.between([&] { session.sim->ClearLog(); });
        c.run(settings.repetitions, settings.batch_ms);
        c.print();
        VariantClear(&script_score);
    }

    {
        LONG priority = 2;
        std::vector<VARIANT> reg_arguments = {by_reference(VT_I4, &priority)};
        VARIANT short_value;
        V_VT(&short_value) = VT_I2;
        V_I2(&short_value) = 2;
        std::vector<VARIANT> ver_arguments = {short_value};
        com_ptr<sdk::enrollment_op> op;
        sdk::create_enrollment_op(op);
        HWND window = support::control_window(reg_host.control.get());

        comparison c("SetPriority 2 (RegTav method, VerTav property)");
        c.add("floor: ITypeInfo::Invoke of Results", floor);
        c.add("SDK work alone: the priority call", [&](long n) {
            for (long i = 0; i < n; ++i) sdk::set_priority(op.get(), 2, window);
        });
        c.add("RegTav vtable", [&](long n) {
            for (long i = 0; i < n; ++i) reg->SetPriority(&priority);
        });
        c.add("RegTav ITypeInfo::Invoke", [&](long n) {
            for (long i = 0; i < n; ++i)
                type_info_invoke(reg_info.get(), static_cast<_RegTav*>(reg.get()), DISPID__RegTav_SetPriority,
                                 DISPATCH_METHOD, reg_arguments);
        });
        c.add("RegTav IDispatch::Invoke by DISPID", [&](long n) {
            for (long i = 0; i < n; ++i)
                invoke(reg_dispatch, DISPID__RegTav_SetPriority, DISPATCH_METHOD, reg_arguments);
        });
        c.add("RegTav IDispatch by name", [&](long n) {
            for (long i = 0; i < n; ++i) invoke_by_name(reg_dispatch, L"SetPriority", DISPATCH_METHOD, reg_arguments);
        });
        c.add("VerTav vtable", [&](long n) {
            for (long i = 0; i < n; ++i) ver->put_SetPriority(2);
        });
        c.add("VerTav IDispatch::Invoke by DISPID (property put)", [&](long n) {
            for (long i = 0; i < n; ++i)
                invoke(ver_dispatch, DISPID__VerTav_SetPriority, DISPATCH_PROPERTYPUT, ver_arguments, true);
        });
        c.add("VerTav IDispatch by name", [&](long n) {
            for (long i = 0; i < n; ++i)
                invoke_by_name(ver_dispatch, L"SetPriority", DISPATCH_PROPERTYPUT, ver_arguments, true);
        });
        c.between([&] { session.sim->ClearLog(); });
        c.run(settings.repetitions, settings.batch_ms);
        c.print();
    }
    session.sim->ClearLog();
    reg.reset();
    ver.reset();
    reg_host.close();
    ver_host.close();
}

}  // namespace tav::bench
