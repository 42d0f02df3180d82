// Both controls as a screen reader meets them: through oleacc, from threads
// of the reader's own, the tree of the control's client object (names,
// roles, states, values) after each step of an enrollment and a
// verification, and the WinEvents each step raises, in order, each resolved
// to the child it names; the same tree read from other processes, of this
// build's bitness and of the other one's. Then what a reader holding an
// object finds once the control is gone, late binding through IAccessible's
// IDispatch, and where the children lie on screen.
#include "framework/twips.h"
#include "tests/support/control_rows.h"
#include "tests/support/hosted_control.h"
#include "tests/support/screen_reader.h"

#include <oleacc.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace tav {
namespace {

using support::lines;
using support::reg_tav_row;
using support::ver_tav_row;

// What the face shows: per box '1' with a picture; per indicator 'r'/'g' for
// red/green hidden, 'R'/'G' shown; the label's text.
struct face_state {
    const char* pictures;
    const char* indicators;
    const wchar_t* label;
};

enum class act { create, run, sample, done, remove };

// A step, the face after it, and the events it raises: "v1" a value change
// of child 1, "s2" a state change, "n9" a name change, "l9" a live region.
struct step {
    act action;
    LONG quality;
    face_state after;
    const char* events;
};

template <class Row>
struct enrollment;

template <>
struct enrollment<reg_tav_row> {
    static constexpr const wchar_t* control = L"Fingerprint enrollment";
    static constexpr step steps[] = {
        {act::create, 0, {"0000", "rrrr", L"Label1"}, "s2 s4 s6 s8"},
        {act::run, 0, {"0000", "Rrrr", L"Label1"}, "s2"},
        {act::sample, 2, {"1000", "Rrrr", L"Too light"}, "v1 n9 l9"},
        {act::sample, 0, {"1000", "GRrr", L"Good Quality"}, "v1 n9 l9 s2 s4"},
        {act::sample, 0, {"1100", "GGRr", L"Good Quality"}, "v3 s4 s6"},
        {act::sample, 3, {"1110", "GGRr", L"Too dark"}, "v5 n9 l9"},
        {act::sample, 0, {"1110", "GGGR", L"Good Quality"}, "v5 n9 l9 s6 s8"},
        {act::sample, 0, {"1111", "GGGG", L"Good Quality"}, "v7 s8"},
        {act::done, 0, {"1111", "GGGG", L"Good Quality"}, ""},
        {act::remove, 0, {"0000", "rrrr", L"Good Quality"}, "s2 s2 v1 s4 s4 v3 s6 s6 v5 s8 s8 v7"},
    };
};

template <>
struct enrollment<ver_tav_row> {
    static constexpr const wchar_t* control = L"Fingerprint verification";
    static constexpr step steps[] = {
        {act::create, 0, {"0", "r", L"Label1"}, "s2"},
        {act::run, 0, {"0", "R", L"Label1"}, "s2"},
        {act::sample, 4, {"1", "R", L"Too noisy"}, "v1 n3 l3"},
        {act::sample, 0, {"1", "G", L"Good Quality"}, "v1 n3 l3 s2"},
        {act::done, 0, {"1", "G", L"Good Quality"}, ""},
        {act::remove, 0, {"0", "R", L"Good Quality"}, "v1 s2"},
    };
};

template <class Row>
class accessibility : public support::hosted_control<Row> {
protected:
    void SetUp() override {
        support::hosted_control<Row>::SetUp();
        if (this->HasFatalFailure()) return;
        this->host_in_container();
        if (this->HasFatalFailure()) return;
        window = support::control_window(this->control.get());
        ASSERT_NE(window, nullptr);
    }

    // The child names in child-id order: each box's picture and indicator, then the message.
    static std::wstring sample_name(int box, const wchar_t* what) {
        return Row::boxes == 1 ? std::wstring(L"Sample ") + what
                               : L"Sample " + std::to_wstring(box + 1) + L" " + what;
    }

    static lines tree_of(const face_state& face) {
        lines tree{std::wstring(L"grouping \"") + enrollment<Row>::control + L"\" focusable"};
        for (int box = 0; box < Row::boxes; ++box) {
            tree.push_back(L"graphic \"" + sample_name(box, L"picture") + L"\" = \"" +
                           (face.pictures[box] == '1' ? L"Picture shown" : L"No picture") + L"\" readonly");
            const char dot = face.indicators[box];
            const bool green = dot == 'g' || dot == 'G';
            const bool shown = dot == 'R' || dot == 'G';
            tree.push_back(L"indicator \"" + sample_name(box, L"indicator") + L"\" = \"" +
                           (green ? L"Good sample" : L"No good sample yet") + L"\" readonly" +
                           (shown ? L"" : L" invisible") + (green ? L" checked" : L""));
        }
        tree.push_back(std::wstring(L"text \"") + face.label + L"\" readonly");
        return tree;
    }

    static lines events_of(const char* codes, const lines& tree) {
        lines events;
        for (const char* c = codes; *c;) {
            if (*c == ' ') {
                ++c;
                continue;
            }
            const wchar_t* word = *c == 'v' ? L"valuechange"
                                  : *c == 's' ? L"statechange"
                                  : *c == 'n' ? L"namechange"
                                              : L"liveregionchanged";
            const int child = *++c - '0';
            ++c;
            events.push_back(std::wstring(word) + L" " + std::to_wstring(child) + L": " + tree[child]);
        }
        return events;
    }

    void perform(const step& s) {
        auto& sdk = this->sdk;
        switch (s.action) {
            case act::create: ASSERT_EQ(this->control->Create(), S_OK); break;
            case act::run: ASSERT_EQ(this->control->Run(), S_OK); break;
            case act::sample: ASSERT_EQ(sdk.sample(s.quality), S_OK); break;
            case act::done: ASSERT_EQ(sdk.done(1), S_OK); break;
            case act::remove: ASSERT_EQ(this->control->Remove(), S_OK); break;
        }
    }

    HWND window = nullptr;
};

TYPED_TEST_SUITE(accessibility, support::both_controls, support::control_names);

TEST(AccessibleInterface, TheIdentifierTheTestsAndTheLibraryUseIsIAccessiblesOwn) {
    constexpr GUID iaccessible{0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
    EXPECT_TRUE(IsEqualGUID(support::iid_accessible(), iaccessible));
}

TYPED_TEST(accessibility, AReaderFollowsEachStepInTheTreeAndInTheEventsItHears) {
    support::event_recorder events(this->window);
    ASSERT_TRUE(events.hooked());
    int number = 0;
    for (const step& s : enrollment<TypeParam>::steps) {
        SCOPED_TRACE("step " + std::to_string(++number));
        this->perform(s);
        if (this->HasFatalFailure()) return;
        const lines tree = this->tree_of(s.after);
        EXPECT_EQ(events.take(), this->events_of(s.events, tree));
        EXPECT_EQ(support::read_client_tree(this->window), tree);
    }
}

// This test program again, as a reader in a process of its own: it reads the
// tree of the window TAV_READ_WINDOW names into the file TAV_READ_INTO.
TEST(ReaderProcess, ReadsTheTreeOfTheWindowItIsGiven) {
    const char* window = std::getenv("TAV_READ_WINDOW");
    const char* into = std::getenv("TAV_READ_INTO");
    if (!window || !into) GTEST_SKIP() << "run by the tests below, in a process of its own";
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    const lines tree = support::read_client_tree(reinterpret_cast<HWND>(std::strtoull(window, nullptr, 10)));
    CoUninitialize();
    std::wofstream out(into, std::ios::binary);
    for (const std::wstring& line : tree) out << line << L"\n";
}

// The tree as the program at `exe` reads it from its own process; empty when
// there is no such program.
lines tree_from_process(const std::wstring& exe, HWND window) {
    if (GetFileAttributesW(exe.c_str()) == INVALID_FILE_ATTRIBUTES) return {};
    wchar_t folder[MAX_PATH];
    wchar_t file[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"acc", 0, file);
    SetEnvironmentVariableW(L"TAV_READ_WINDOW", std::to_wstring(reinterpret_cast<UINT_PTR>(window)).c_str());
    SetEnvironmentVariableW(L"TAV_READ_INTO", file);
    std::wstring command = L"\"" + exe + L"\" --gtest_brief=1 --gtest_filter=ReaderProcess.*";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;  // its report goes to the file alone
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                        &startup, &process);
    SetEnvironmentVariableW(L"TAV_READ_WINDOW", nullptr);
    SetEnvironmentVariableW(L"TAV_READ_INTO", nullptr);
    lines tree;
    if (!started) {
        tree.push_back(L"not started");
    } else {
        if (!support::pump_until(process.hProcess)) tree.push_back(L"did not finish");
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        std::wifstream in(file, std::ios::binary);
        for (std::wstring line; std::getline(in, line);) tree.push_back(line);
    }
    DeleteFileW(file);
    return tree;
}

// This program, and the same test of the other build (i686 beside x86_64).
std::vector<std::wstring> reader_programs() {
    wchar_t own[MAX_PATH];
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    std::wstring path(own);
    std::wstring other = path;
    for (const auto& [mine, theirs] : {std::pair{L"\\i686\\", L"\\x86_64\\"}, std::pair{L"\\x86_64\\", L"\\i686\\"}}) {
        const size_t at = path.rfind(mine);
        if (at == std::wstring::npos) continue;
        other = path.substr(0, at) + theirs + path.substr(at + wcslen(mine));
        break;
    }
    return {path, other};
}

TYPED_TEST(accessibility, ReadersInOtherProcessesOfEitherBitnessReadTheSameTree) {
    ASSERT_EQ(this->control->Create(), S_OK);
    ASSERT_EQ(this->control->Run(), S_OK);
    const step& sampled = enrollment<TypeParam>::steps[2];
    ASSERT_EQ(this->sdk.sample(sampled.quality), S_OK);
    const lines expected = this->tree_of(sampled.after);
    const auto programs = reader_programs();
    EXPECT_EQ(tree_from_process(programs[0], this->window), expected) << "this build's bitness";
    const lines other = tree_from_process(programs[1], this->window);
    if (other.empty()) GTEST_SKIP() << "the other build's test is not there";
    EXPECT_EQ(other, expected) << "the other bitness";
}

TYPED_TEST(accessibility, AnObjectHeldAfterTheControlIsGoneAnswersDisconnected) {
    // One reader in this thread (the object itself), one in another (a proxy).
    com_ptr<IAccessible> here;
    ASSERT_EQ(AccessibleObjectFromWindow(this->window, static_cast<DWORD>(OBJID_CLIENT), support::iid_accessible(),
                                         here.put_void()),
              S_OK);
    HANDLE got = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HRESULT before = E_FAIL;
    HRESULT after = E_FAIL;
    std::thread reader([&] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        {
            com_ptr<IAccessible> there;
            AccessibleObjectFromWindow(this->window, static_cast<DWORD>(OBJID_CLIENT), support::iid_accessible(),
                                       there.put_void());
            LONG count = 0;
            if (there) before = there->get_accChildCount(&count);
            SetEvent(got);
            WaitForSingleObject(go, 10000);
            unique_bstr name;
            if (there) after = there->get_accName(unique_variant::of_i4(CHILDID_SELF).get(), name.put());
        }
        CoUninitialize();
        SetEvent(finished);
    });
    ASSERT_TRUE(support::pump_until(got));
    EXPECT_EQ(before, S_OK);

    this->host->close();
    this->host.reset();
    this->control.reset();
    SetEvent(go);
    EXPECT_TRUE(support::pump_until(finished));
    reader.join();
    for (HANDLE h : {got, go, finished}) CloseHandle(h);
    EXPECT_TRUE(after == RPC_E_DISCONNECTED || after == CO_E_OBJNOTCONNECTED) << std::hex << after;

    unique_bstr name;
    EXPECT_EQ(here->get_accName(unique_variant::of_i4(CHILDID_SELF).get(), name.put()), RPC_E_DISCONNECTED);
    LONG count = -1;
    EXPECT_EQ(here->get_accChildCount(&count), RPC_E_DISCONNECTED);
    HWND window = nullptr;
    EXPECT_EQ(WindowFromAccessibleObject(here.get(), &window), RPC_E_DISCONNECTED);
}

TYPED_TEST(accessibility, LateBoundReadersReachTheSameAnswersThroughIDispatch) {
    lines answers;
    support::on_another_thread([&] {
        com_ptr<IDispatch> object;
        AccessibleObjectFromWindow(this->window, static_cast<DWORD>(OBJID_CLIENT), IID_IDispatch,
                                   object.put_void());
        if (!object) return answers.push_back(L"no object");
        UINT count = 0;
        object->GetTypeInfoCount(&count);
        answers.push_back(L"type infos " + std::to_wstring(count));
        wchar_t member[] = L"accName";
        LPOLESTR names[] = {member};
        DISPID id = 0;
        object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        answers.push_back(L"accName is " + std::to_wstring(id));
        for (LONG child : {LONG{CHILDID_SELF}, LONG{1}}) {
            unique_variant argument = unique_variant::of_i4(child);
            DISPPARAMS parameters{argument.addr(), nullptr, 1, 0};
            unique_variant result;
            const HRESULT hr = object->Invoke(DISPID_ACC_NAME, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                                              &parameters, result.put(), nullptr, nullptr);
            answers.push_back(SUCCEEDED(hr) && result.type() == VT_BSTR
                                  ? std::wstring(V_BSTR(&result.get()))
                                  : L"failed " + std::to_wstring(hr));
        }
    });
    EXPECT_EQ(answers, (lines{L"type infos 1", L"accName is " + std::to_wstring(DISPID_ACC_NAME),
                              enrollment<TypeParam>::control, this->sample_name(0, L"picture")}));
}

TYPED_TEST(accessibility, EachChildLiesWhereItsElementIsOnScreenAndLeadsToItsNeighbours) {
    override_twips_per_pixel(15, 15);
    ASSERT_EQ(this->control->Create(), S_OK);
    ASSERT_EQ(this->control->Run(), S_OK);
    POINT origin{0, 0};
    ClientToScreen(this->window, &origin);
    lines answers;
    support::on_another_thread([&] {
        com_ptr<IAccessible> object;
        AccessibleObjectFromWindow(this->window, static_cast<DWORD>(OBJID_CLIENT), support::iid_accessible(),
                                   object.put_void());
        if (!object) return answers.push_back(L"no object");
        const auto place = [&](LONG child) {
            LONG x = 0, y = 0, w = 0, h = 0;
            object->accLocation(&x, &y, &w, &h, unique_variant::of_i4(child).get());
            return std::to_wstring(x - origin.x) + L"," + std::to_wstring(y - origin.y) + L" " + std::to_wstring(w) +
                   L"x" + std::to_wstring(h);
        };
        const auto hit = [&](LONG x, LONG y) {
            unique_variant child;
            object->accHitTest(origin.x + x, origin.y + y, child.put());
            return child.type() == VT_I4 ? std::to_wstring(V_I4(&child.get())) : std::wstring(L"none");
        };
        answers.push_back(place(CHILDID_SELF));
        answers.push_back(place(1));  // the first box
        answers.push_back(place(2));  // its indicator
        answers.push_back(hit(60, 90) + L" " + hit(64, 200) + L" " + hit(3, 3) + L" " + hit(-5, -5));
        const auto go = [&](LONG direction, LONG from) {
            unique_variant to;
            object->accNavigate(direction, unique_variant::of_i4(from).get(), to.put());
            return to.type() == VT_I4 ? std::to_wstring(V_I4(&to.get())) : std::wstring(L"none");
        };
        answers.push_back(go(NAVDIR_FIRSTCHILD, CHILDID_SELF) + L" " + go(NAVDIR_LASTCHILD, CHILDID_SELF) + L" " +
                          go(NAVDIR_NEXT, 1) + L" " + go(NAVDIR_PREVIOUS, 1));
        com_ptr<IDispatch> parent;
        object->get_accParent(parent.put());
        com_ptr<IAccessible> parent_object;
        HWND parent_window = nullptr;
        if (parent) parent->QueryInterface(support::iid_accessible(), parent_object.put_void());
        if (parent_object) WindowFromAccessibleObject(parent_object.get(), &parent_window);
        answers.push_back(parent_window == this->window ? L"parent: the window's object" : L"parent: another");
    });
    const std::wstring children = std::to_wstring(2 * TypeParam::boxes + 1);
    EXPECT_EQ(answers, (lines{L"0,0 " + std::to_wstring(TypeParam::face_width) + L"x" +
                                  std::to_wstring(TypeParam::face_height),
                              TypeParam::boxes == 4 ? L"8,8 121x177" : L"8,8 113x177", L"56,192 17x17",
                              L"1 2 0 none", L"1 " + children + L" 2 none", L"parent: the window's object"}));
}

// A container that makes the control smaller than its face cuts the rest
// off: RegTav 4000 twips wide loses its third and fourth boxes and
// indicators, VerTav 1000 twips high its indicator and its label.
template <class Row>
struct cut_off;

template <>
struct cut_off<reg_tav_row> {
    static constexpr SIZE size{267, 251};
    static constexpr int children[] = {5, 6, 7, 8};
};

template <>
struct cut_off<ver_tav_row> {
    static constexpr SIZE size{130, 67};
    static constexpr int children[] = {2, 3};
};

TYPED_TEST(accessibility, PartsAContainerCutsOffAreOffScreen) {
    override_twips_per_pixel(15, 15);
    ASSERT_EQ(this->control->Create(), S_OK);
    ASSERT_EQ(this->control->Run(), S_OK);
    com_ptr<IOleInPlaceObject> in_place;
    ASSERT_EQ(this->control->QueryInterface(IID_IOleInPlaceObject, in_place.put_void()), S_OK);
    const RECT position{0, 0, cut_off<TypeParam>::size.cx, cut_off<TypeParam>::size.cy};
    ASSERT_EQ(in_place->SetObjectRects(&position, &position), S_OK);

    lines expected = this->tree_of(enrollment<TypeParam>::steps[1].after);  // after Run
    for (int child : cut_off<TypeParam>::children) expected[child] += L" offscreen";
    EXPECT_EQ(support::read_client_tree(this->window), expected);
}

}  // namespace
}  // namespace tav
