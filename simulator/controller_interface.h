#pragma once
// The simulated SDK's controller, as tests and the demo call it through its
// vtable (scripts reach the same members by name through IDispatch). Create it
// with CoCreateInstance(clsid_controller) or by the ProgID "tavsim.Controller".
// All controllers of a process share one state: the readers, the call log,
// the failures and answers prepared for the next calls, the event target.
// It reaches only its own process; a host that never makes one is steered
// from outside with tavsim play (described_start.h).
#include <windows.h>

#include <oaidl.h>

#include <string>

namespace tav::sim {

inline constexpr CLSID clsid_controller = {0x6D2A70AA, 0xEA15, 0x4793, {0xB4, 0x40, 0x2B, 0xE7, 0xC1, 0xC2, 0xD2, 0xC9}};
inline constexpr wchar_t controller_progid[] = L"tavsim.Controller";

// Failures the simulated SDK answers with (besides those FailNext prepares).
inline constexpr HRESULT e_no_captured_template = static_cast<HRESULT>(0x80040301);  // compare without a finger
inline constexpr HRESULT e_not_a_template = static_cast<HRESULT>(0x80040302);        // import of other bytes
inline constexpr HRESULT e_empty_template = static_cast<HRESULT>(0x80040303);        // a template never filled
inline constexpr HRESULT e_no_operation = static_cast<HRESULT>(0x80040304);          // nothing to raise events on

// Members in vtable order, from slot 7 on. Names and dispatch identifiers
// (1, 2, ... in this order) are the same for late-bound callers.
struct controller : IDispatch {
    // The serials a new ReaderList enumerates, in order.
    virtual HRESULT STDMETHODCALLTYPE AddReader(BSTR serial) = 0;
    virtual HRESULT STDMETHODCALLTYPE ClearReaders() = 0;

    // Raise that event, synchronously, on the target operation.
    virtual HRESULT STDMETHODCALLTYPE RaiseSampleReady() = 0;
    virtual HRESULT STDMETHODCALLTYPE RaiseSampleQuality(LONG code) = 0;
    // finger >= 0: a template of that finger; -1: an empty reference; -2: an object that is no template.
    virtual HRESULT STDMETHODCALLTYPE RaiseDone(LONG finger) = 0;
    virtual HRESULT STDMETHODCALLTYPE RaiseError(LONG code) = 0;

    // The n-th operation created in this process (from 1) becomes the target;
    // 0 (the default) is the most recently created one still alive.
    virtual HRESULT STDMETHODCALLTYPE Target(LONG n) = 0;

    // BytesToHex of the bytes a template of `finger` exports.
    virtual HRESULT STDMETHODCALLTYPE TemplateHex(LONG finger, BSTR* hex) = 0;

    // The next compare answers this verdict (-1 match) and this score, whatever the templates.
    virtual HRESULT STDMETHODCALLTYPE SetCompareResult(SHORT verdict, VARIANT score) = 0;

    // The next call of that name fails with hr and error information. Names:
    // CreateReaderList CreateEnrollmentOp CreateVerifyCaptureOp CreateTemplate
    // CreateMatcher Start Priority Export Import SecurityLevel Compare Enumerate
    // Serial PictureOrientation PictureWidth PictureHeight Picture Advise.
    virtual HRESULT STDMETHODCALLTYPE FailNext(BSTR call, LONG hr) = 0;

    // Every SDK call, one line each ("Name arg arg\n"), in order.
    virtual HRESULT STDMETHODCALLTYPE get_Log(BSTR* log) = 0;
    virtual HRESULT STDMETHODCALLTYPE ClearLog() = 0;

    // Simulated SDK objects alive now (controllers not counted).
    virtual HRESULT STDMETHODCALLTYPE get_LiveObjects(LONG* count) = 0;

    // After each start call, plays this script of events on the thread's message
    // loop, e.g. "q3 q0 done:7" (qN: a sample, then quality N; sample; done:F;
    // error:C). An empty script turns it off and stops what is playing.
    virtual HRESULT STDMETHODCALLTYPE AutoPlay(BSTR script) = 0;
    // The pause before each scripted event (default 300 ms).
    virtual HRESULT STDMETHODCALLTYPE AutoPlayPause(LONG milliseconds) = 0;
    // True while a script is still playing somewhere in the process.
    virtual HRESULT STDMETHODCALLTYPE get_Playing(VARIANT_BOOL* playing) = 0;

    // Raises any event (dispatch identifier, one argument) on the target.
    virtual HRESULT STDMETHODCALLTYPE Raise(LONG dispid, VARIANT argument) = 0;
    // How many connected sinks the last raised event reached.
    virtual HRESULT STDMETHODCALLTYPE get_Delivered(LONG* count) = 0;

    // A new SDK object by class name (ReaderList, EnrollmentOp, VerifyCaptureOp,
    // SdkTemplate, Matcher through COM; SampleImage directly), for scripts.
    virtual HRESULT STDMETHODCALLTYPE Make(BSTR name, IDispatch** object) = 0;

    // Operations created in this process so far.
    virtual HRESULT STDMETHODCALLTYPE get_OperationCount(LONG* count) = 0;

    // Back to the start: no readers, empty log, nothing prepared, target 0,
    // AutoPlay off with its default pause, templates answering only what the
    // SDK promises. Live objects stay as they are.
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;

    // The bytes a template of `finger` exports (VT_ARRAY | VT_UI1), for scripts.
    virtual HRESULT STDMETHODCALLTYPE TemplateBytes(LONG finger, VARIANT* bytes) = 0;

    // Whether templates answer QueryInterface for the interface that carries
    // the import call (their template interface derives from it). Off, as
    // after Reset: the SDK does not promise that answer. Each such question
    // is logged as "QueryImportInterface", answered or not.
    virtual HRESULT STDMETHODCALLTYPE TemplatesAnswerImportQuery(VARIANT_BOOL answer) = 0;
};

// How the log writes a window handle.
inline std::wstring hwnd_in_log(HWND window) {
    wchar_t text[32];
    wsprintfW(text, L"hwnd:0x%X", static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(window) & 0xFFFFFFFFu));
    return text;
}

}  // namespace tav::sim

__CRT_UUID_DECL(tav::sim::controller, 0x590A33C4, 0x7BC6, 0x43FF, 0xAA, 0xDB, 0x38, 0xAD, 0x7C, 0x49, 0x88, 0xB3)
