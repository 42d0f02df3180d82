#pragma once
// A screen reader in the test: from threads of its own it reads a window's
// client object through oleacc, and it records the WinEvents raised for the
// window with an out-of-context hook, resolving each event to the object and
// child it names (AccessibleObjectFromEvent), as assistive technology does.
// The test's thread keeps its messages flowing meanwhile, since the control
// answers there.
//
//   const auto tree = support::read_client_tree(window);  // one line each
//   support::event_recorder events(window);
//   ... a step ...
//   EXPECT_EQ(events.take(), (lines{L"namechange 9: text \"Too light\" readonly"}));
//
// IAccessible's IID is taken from its declaration (__uuidof), never from an
// import library, which on x86_64 links a wrong one.
#include <windows.h>

#include <oleacc.h>

#include "framework/bstr.h"
#include "framework/com_ptr.h"
#include "framework/variant.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tav::support {

using lines = std::vector<std::wstring>;

inline const IID& iid_accessible() noexcept { return __uuidof(IAccessible); }

// Dispatches this thread's messages until signalled is set (false after 10 s).
inline bool pump_until(HANDLE signalled) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (MsgWaitForMultipleObjects(1, &signalled, FALSE, 200, QS_ALLINPUT) == WAIT_OBJECT_0) return true;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (GetTickCount() - start > 10000) return false;
    }
}

// Runs work on a new thread with COM (multithreaded there), dispatching this
// thread's messages until it ends.
inline void on_another_thread(const std::function<void()>& work) {
    HANDLE finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread worker([&] {
        const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        work();
        if (SUCCEEDED(com)) CoUninitialize();
        SetEvent(finished);
    });
    pump_until(finished);
    worker.join();
    CloseHandle(finished);
}

inline std::wstring role_word(LONG role) {
    switch (role) {
        case ROLE_SYSTEM_GROUPING: return L"grouping";
        case ROLE_SYSTEM_GRAPHIC: return L"graphic";
        case ROLE_SYSTEM_INDICATOR: return L"indicator";
        case ROLE_SYSTEM_STATICTEXT: return L"text";
        case ROLE_SYSTEM_CLIENT: return L"client";
        default: return L"role " + std::to_wstring(role);
    }
}

inline std::wstring state_words(LONG state) {
    static constexpr struct {
        LONG flag;
        const wchar_t* word;
    } words[] = {{STATE_SYSTEM_FOCUSABLE, L"focusable"}, {STATE_SYSTEM_FOCUSED, L"focused"},
                 {STATE_SYSTEM_READONLY, L"readonly"},   {STATE_SYSTEM_INVISIBLE, L"invisible"},
                 {STATE_SYSTEM_CHECKED, L"checked"},     {STATE_SYSTEM_OFFSCREEN, L"offscreen"}};
    std::wstring text;
    for (const auto& w : words) {
        if (!(state & w.flag)) continue;
        text += L" ";
        text += w.word;
        state &= ~w.flag;
    }
    if (state) text += L" state " + std::to_wstring(state);
    return text;
}

// `role "name" = "value" states` of one child (CHILDID_SELF: the object), as
// a reader would speak it; a failing call shows as its code.
inline std::wstring describe(IAccessible* object, LONG child) {
    const unique_variant id = unique_variant::of_i4(child);
    const auto failed = [](const wchar_t* what, HRESULT hr) {
        wchar_t code[16];
        wsprintfW(code, L"%08X", static_cast<unsigned>(hr));
        return std::wstring(what) + L" failed " + code;
    };
    unique_variant role;
    HRESULT hr = object->get_accRole(id.get(), role.put());
    if (FAILED(hr)) return failed(L"role", hr);
    std::wstring text = role.type() == VT_I4 ? role_word(V_I4(&role.get())) : L"role of another type";
    unique_bstr name;
    hr = object->get_accName(id.get(), name.put());
    if (FAILED(hr)) return failed(L"name", hr);
    text += L" \"" + std::wstring(name.view()) + L"\"";
    unique_bstr value;
    hr = object->get_accValue(id.get(), value.put());
    if (FAILED(hr)) return failed(L"value", hr);
    if (hr == S_OK) text += L" = \"" + std::wstring(value.view()) + L"\"";
    unique_variant state;
    hr = object->get_accState(id.get(), state.put());
    if (FAILED(hr)) return failed(L"state", hr);
    text += state_words(state.type() == VT_I4 ? V_I4(&state.get()) : -1);
    return text;
}

// The control's own line, then one line per child, read on a thread of the
// reader's own; a single line with the failure when the object is not there.
inline lines read_client_tree(HWND window) {
    lines tree;
    on_another_thread([&] {
        com_ptr<IAccessible> object;
        const HRESULT hr = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), iid_accessible(),
                                                      object.put_void());
        if (FAILED(hr) || !object) {
            tree.push_back(L"no object: " + std::to_wstring(hr));
            return;
        }
        tree.push_back(describe(object.get(), CHILDID_SELF));
        LONG count = -1;
        object->get_accChildCount(&count);
        for (LONG child = 1; child <= count; ++child) tree.push_back(describe(object.get(), child));
    });
    return tree;
}

inline std::wstring event_word(DWORD event) {
    switch (event) {
        case EVENT_OBJECT_STATECHANGE: return L"statechange";
        case EVENT_OBJECT_NAMECHANGE: return L"namechange";
        case EVENT_OBJECT_VALUECHANGE: return L"valuechange";
        case 0x8019: return L"liveregionchanged";
        default: return L"event " + std::to_wstring(event);
    }
}

// Records, in order, the object events raised for one window's client area,
// each as `word child: description` of the object the event resolves to.
// Like a screen reader, the hook only notes each event; the hook's thread
// resolves them afterwards, in order (resolving inside the hook waits for the
// control's thread, and the hooks of later events run nested in that wait,
// so they would be recorded out of order).
class event_recorder {
public:
    explicit event_recorder(HWND window) : window_(window) {
        ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        marked_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        current() = this;
        thread_ = std::thread([this] { listen(); });
        WaitForSingleObject(ready_, 10000);
        // Wine's NotifyWinEvent looks for hooks in what the thread last heard
        // from the server: a peek brings the new hook to its notice.
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    }
    event_recorder(const event_recorder&) = delete;
    event_recorder& operator=(const event_recorder&) = delete;
    ~event_recorder() {
        PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
        thread_.join();
        current() = nullptr;
        CloseHandle(ready_);
        CloseHandle(marked_);
    }

    bool hooked() const noexcept { return hooked_; }

    // What arrived since the last take: a marker event is raised last, and
    // this thread's messages flow until the recorder has resolved it.
    lines take() {
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window_, marker_object, CHILDID_SELF);
        const bool marked = pump_until(marked_);
        std::lock_guard held(lock_);
        if (!marked) recorded_.push_back(L"the marker event never arrived");
        return std::exchange(recorded_, {});
    }

private:
    static constexpr LONG marker_object = 0x4D41;  // an application's own object id
    static constexpr UINT resolve_message = WM_APP;

    struct noted {
        DWORD event;
        LONG object;
        LONG child;
    };

    static event_recorder*& current() {
        static event_recorder* recorder = nullptr;
        return recorder;
    }

    static void CALLBACK on_event(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                                  DWORD) {
        event_recorder* self = current();
        if (!self || window != self->window_) return;
        if (object != OBJID_CLIENT && object != marker_object) return;
        self->noted_.push_back({event, object, child});
        PostThreadMessageW(self->thread_id_, resolve_message, 0, 0);
    }

    void resolve_noted() {
        if (resolving_) return;  // the outer call goes on with what arrives meanwhile
        resolving_ = true;
        for (size_t next = 0; next < noted_.size(); ++next) {
            const noted n = noted_[next];
            if (n.object == marker_object) {
                SetEvent(marked_);
                continue;
            }
            std::wstring line = event_word(n.event) + L" " + std::to_wstring(n.child) + L": ";
            com_ptr<IAccessible> resolved;
            unique_variant id;
            const HRESULT hr = AccessibleObjectFromEvent(window_, static_cast<DWORD>(n.object),
                                                         static_cast<DWORD>(n.child), resolved.put(), id.put());
            if (FAILED(hr) || !resolved || id.type() != VT_I4)
                line += L"not resolved " + std::to_wstring(hr);
            else
                line += describe(resolved.get(), V_I4(&id.get()));
            std::lock_guard held(lock_);
            recorded_.push_back(std::move(line));
        }
        noted_.clear();
        resolving_ = false;
    }

    void listen() {
        thread_id_ = GetCurrentThreadId();
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the queue, for WM_QUIT
        HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_STATECHANGE, 0x8019, nullptr, &on_event, 0, 0,
                                             WINEVENT_OUTOFCONTEXT);
        hooked_ = hook != nullptr;
        SetEvent(ready_);
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (message.hwnd == nullptr && message.message == resolve_message) {
                resolve_noted();
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (hook) UnhookWinEvent(hook);
        CoUninitialize();
    }

    HWND window_;
    HANDLE ready_;
    HANDLE marked_;
    std::atomic<DWORD> thread_id_{0};
    std::atomic<bool> hooked_{false};
    std::thread thread_;
    std::vector<noted> noted_;  // the hook's thread alone
    bool resolving_ = false;
    std::mutex lock_;
    lines recorded_;
};

}  // namespace tav::support
