// The virtual reader told from outside the host what to play (tavsim play):
// the command refuses what it cannot read; each operation start in any
// process takes the next clause; a file spoilt by hand plays nothing and says
// why; reader lists enumerate the readers clause. Each test has a
// description file of its own (TAVSIM_PLAY), so none disturbs another.
#include "child_process.h"
#include "fake_control.h"
#include "sdk/calls.h"
#include "simulator_session.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tav::test {
namespace {

using lines = std::vector<std::wstring>;

std::wstring folder_of_this_program() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\'));
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string narrow(std::wstring_view text) {
    std::string s;
    for (wchar_t c : text) s.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return s;
}

// The lines of a text that start with `prefix`.
std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> found;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with(prefix)) found.push_back(line);
        start = end + 1;
    }
    return found;
}

class described_play : public simulator_session {
protected:
    void SetUp() override {
        simulator_session::SetUp();
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder_ = std::wstring(temp) + L"tavsim-described-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                  std::to_wstring(++made_);
        ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
        file_ = folder_ + L"\\play.txt";
        state_ = file_ + L".state";
        ASSERT_TRUE(SetEnvironmentVariableW(L"TAVSIM_PLAY", file_.c_str()));
    }
    void TearDown() override {
        control.reset();
        SetEnvironmentVariableW(L"TAVSIM_PLAY", nullptr);
        DeleteFileW(file_.c_str());
        DeleteFileW(state_.c_str());
        RemoveDirectoryW(folder_.c_str());
        simulator_session::TearDown();
    }

    // tavsim.exe of this build, with the test's description file.
    finished tavsim(const std::wstring& arguments) {
        const std::wstring exe = folder_of_this_program() + L"\\..\\..\\simulator\\tavsim.exe";
        return run_child(L"\"" + exe + L"\" " + arguments, folder_);
    }
    finished host(const std::wstring& arguments) {
        return run_child(L"\"" + folder_of_this_program() + L"\\reader_host.exe\" " + arguments, folder_);
    }
    void play(const std::wstring& description) {
        const finished f = tavsim(L"play \"" + description + L"\"");
        ASSERT_EQ(f.exit_code, 0u) << f.err;
    }
    std::string status() {
        const finished f = tavsim(L"status");
        EXPECT_EQ(f.exit_code, 0u) << f.err;
        return f.out;
    }

    void write_description(const std::string& bytes) {
        unique_file file(CreateFileW(file_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(file);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    }
    bool described() const { return GetFileAttributesW(file_.c_str()) != INVALID_FILE_ATTRIBUTES; }
    std::string description_bytes() const { return read_all(file_); }
    std::string state_bytes() const { return read_all(state_); }

    // One operation start, as a control makes it, and what its handlers
    // heard by the time nothing plays any more.
    lines start_and_hear() {
        control->heard.clear();
        com_ptr<sdk::enrollment_op> op;
        EXPECT_EQ(sdk::create_enrollment_op(op), S_OK);
        EXPECT_EQ(control->op.store(std::move(op)), S_OK);
        EXPECT_EQ(sdk::start(control->op.get()), S_OK);
        EXPECT_TRUE(pump_until_played());
        return control->heard;
    }

    std::vector<std::wstring> serials() {
        std::vector<std::wstring> found;
        com_ptr<sdk::reader_list> list;
        EXPECT_EQ(sdk::create_reader_list(list), S_OK);
        com_ptr<IEnumVARIANT> readers;
        EXPECT_EQ(sdk::enumerate_readers(list.get(), readers), S_OK);
        for (;;) {
            com_ptr<sdk::reader_entry> reader;
            if (sdk::next_reader(readers.get(), reader) != S_OK) break;
            unique_bstr serial;
            EXPECT_EQ(sdk::reader_serial(reader.get(), serial), S_OK);
            found.emplace_back(serial.view());
        }
        return found;
    }

    // A sample of quality N, then the template of finger F.
    lines sample_then_done(LONG quality, LONG finger) {
        return {L"SampleReady", L"SampleQuality " + std::to_wstring(quality), L"Done " + template_hex(finger)};
    }

    com_ptr<fake_enrollment_control> control = make<fake_enrollment_control>();
    std::wstring folder_;
    std::wstring file_;
    std::wstring state_;

private:
    static inline int made_ = 0;
};

TEST_F(described_play, TheCommandRefusesAMalformedDescriptionNamingThePositionAndWritesNothing) {
    struct malformed {
        const wchar_t* description;
        int position;
        const char* what;
    };
    const malformed cases[] = {
        {L"q3x done:7", 1, "cannot read \"q3x\""},
        {L"readers A100-0001; pause 50; q3 q0 dne:7", 36, "cannot read \"dne:7\""},
        {L"q0 ;; q1", 5, "an empty clause"},
        {L"   ", 1, "the description is empty"},
        {L"readers", 1, "readers names no serial"},
        {L"readers A,,B", 11, "an empty serial"},
        {L"readers A B; q0", 10, "a blank inside a serial"},
        {L"readers A; readers B; q0", 12, "a second readers clause"},
        {L"pause 5 0; q0", 9, "pause takes one number"},
        {L"pause 60001; q0", 7, "between 0 and 60000"},
        {L"q0 done:1; pause 50", 12, "none follows"},
    };
    for (const malformed& c : cases) {
        SCOPED_TRACE(narrow(c.description));
        const finished f = tavsim(L"play \"" + std::wstring(c.description) + L"\"");
        EXPECT_EQ(f.exit_code, 2u);
        EXPECT_TRUE(f.err.starts_with("tavsim: position " + std::to_string(c.position) + ": ")) << f.err;
        EXPECT_TRUE(contains(f.err, c.what)) << f.err;
        EXPECT_FALSE(described()) << "nothing written";
    }

    // Nor does it touch a description that stands.
    play(L"readers A; q0 done:1");
    const std::string description = description_bytes();
    const std::string state = state_bytes();
    EXPECT_EQ(tavsim(L"play \"q0 done:1; hello\"").exit_code, 2u);
    EXPECT_EQ(description_bytes(), description);
    EXPECT_EQ(state_bytes(), state);
    EXPECT_EQ(tavsim(L"").exit_code, 2u) << "no command";
    EXPECT_EQ(tavsim(L"play").exit_code, 2u) << "no description";
}

TEST_F(described_play, AnEnrollmentThenVerificationsOfThatFingerAndAnotherInSeparateHosts) {
    play(L"readers {5A1E0C3B-7D7B-4A4E-9F65-0C2E5D4B1A01}; pause 20; q3 q0 q0 q0 q0 done:7; q0 done:7; q0 done:3");
    EXPECT_TRUE(contains(status(), "next: operation 1 of 3"));

    // The control shows a serial without its first character.
    const std::string serials = "serials 5A1E0C3B-7D7B-4A4E-9F65-0C2E5D4B1A01";
    const finished enrolled = host(L"enrol");
    ASSERT_EQ(enrolled.exit_code, 0u) << enrolled.out;
    EXPECT_TRUE(contains(enrolled.out, serials)) << enrolled.out;
    const std::string template_line = "template " + narrow(template_hex(7));
    ASSERT_TRUE(contains(enrolled.out, template_line)) << enrolled.out;
    EXPECT_TRUE(contains(status(), "next: operation 2 of 3"));

    const std::wstring stored(template_hex(7));
    const finished same = host(L"verify " + stored);
    ASSERT_EQ(same.exit_code, 0u) << same.out;
    EXPECT_TRUE(contains(same.out, serials)) << same.out;
    EXPECT_TRUE(contains(same.out, "verdict 1 ")) << same.out;

    const finished other = host(L"verify " + stored);
    ASSERT_EQ(other.exit_code, 0u) << other.out;
    EXPECT_TRUE(contains(other.out, "verdict 0 ")) << other.out;

    // Every clause has played once, each in a host of its own; a further start plays nothing.
    const std::string after = status();
    EXPECT_TRUE(contains(after, "every operation has played")) << after;
    const auto played = lines_starting(after, "played: ");
    ASSERT_EQ(played.size(), 3u) << after;
    EXPECT_TRUE(played[0].starts_with("played: 1 \"q3 q0 q0 q0 q0 done:7\" in reader_host.exe (process ")) << played[0];
    EXPECT_TRUE(played[2].starts_with("played: 3 \"q0 done:3\" in reader_host.exe")) << played[2];
    EXPECT_NE(played[0].substr(played[0].find("(process")), played[1].substr(played[1].find("(process")));
    const finished fourth = host(L"verify " + stored + L" 1500");
    EXPECT_EQ(fourth.exit_code, 1u) << fourth.out;
    EXPECT_TRUE(contains(fourth.out, "no Done")) << fourth.out;
}

TEST_F(described_play, HostsStartingAtOnceEachTakeAClauseOfTheirOwn) {
    // Four processes making 250 starts each, as fast as they go, through 1000 clauses.
    std::wstring description = L"pause 0";
    for (int i = 1; i <= 1000; ++i) description += L"; q0 done:" + std::to_wstring(i);
    play(description);
    const std::wstring starts = L"\"" + folder_of_this_program() + L"\\reader_host.exe\" starts 250";
    for (const finished& h : run_children({starts, starts, starts, starts}, folder_)) EXPECT_EQ(h.exit_code, 0u) << h.out;
    const std::string state = state_bytes();
    EXPECT_EQ(lines_starting(state, "next: "), std::vector<std::string>{"next: 1001"}) << "no clause taken twice";
    const auto played = lines_starting(state, "played: ");
    ASSERT_EQ(played.size(), 100u) << "the latest hundred kept";
    std::set<std::string> processes;
    for (size_t i = 0; i < played.size(); ++i) {
        EXPECT_TRUE(played[i].starts_with("played: " + std::to_string(901 + i) + " \"q0 done:" + std::to_string(901 + i)))
            << played[i];
        const size_t from = played[i].find("(process");
        processes.insert(played[i].substr(from, played[i].find(')', from) - from));
    }
    EXPECT_GT(processes.size(), 1u) << "the hosts took turns";
}

TEST_F(described_play, EachStartTakesTheNextClauseAndAStartThatPlaysAutoPlayTakesNone) {
    play(L"pause 0; q1 done:1; q2 done:2; pause 10; error:5 ;");
    EXPECT_EQ(start_and_hear(), sample_then_done(1, 1));

    ASSERT_EQ(sim->AutoPlayPause(0), S_OK);
    ASSERT_EQ(sim->AutoPlay(unique_bstr(L"q9 done:9").get()), S_OK);
    EXPECT_EQ(start_and_hear(), sample_then_done(9, 9)) << "the host's own AutoPlay comes first";
    ASSERT_EQ(sim->AutoPlay(unique_bstr(L"").get()), S_OK);

    fail_next(L"Start", E_ACCESSDENIED);
    com_ptr<sdk::enrollment_op> refused;
    ASSERT_EQ(sdk::create_enrollment_op(refused), S_OK);
    EXPECT_EQ(sdk::start(refused.get()), E_ACCESSDENIED) << "a start that failed takes no clause";
    refused.reset();

    EXPECT_EQ(start_and_hear(), sample_then_done(2, 2));
    EXPECT_EQ(start_and_hear(), lines{L"Error 5"});
    EXPECT_EQ(start_and_hear(), lines{}) << "after the last clause";
    EXPECT_EQ(lines_starting(state_bytes(), "played: ").size(), 3u);

    // A new description starts over; stop leaves none.
    play(L"pause 0; q4 done:4");
    EXPECT_EQ(start_and_hear(), sample_then_done(4, 4));
    EXPECT_EQ(tavsim(L"stop").exit_code, 0u);
    EXPECT_FALSE(described());
    EXPECT_EQ(GetFileAttributesW(state_.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(start_and_hear(), lines{});
    EXPECT_EQ(tavsim(L"stop").exit_code, 0u) << "nothing to stop is no error";
}

TEST_F(described_play, ADescriptionSpoiltByHandPlaysNothingAndSaysWhy) {
    struct spoilt {
        const char* what;
        std::string bytes;
        const char* problem;
    };
    const spoilt cases[] = {
        {"a token in the last clause", "pause 0; q1 done:1; q2 dne:2\r\n", "position 24: cannot read \"dne:2\""},
        {"a byte that is no UTF-8", "pause 0; readers S\xE9; q1 done:1", "not UTF-8 text"},
        {"nothing in it", "", "the description is empty"},
        {"a pause at the end", "readers R1; q1 done:1;\r\npause 5\r\n", "position 25: a pause sets"},
        {"too large", std::string(70 * 1024, ' ') + "q1 done:1", "larger than 64 KiB"},
    };
    for (const spoilt& c : cases) {
        SCOPED_TRACE(c.what);
        write_description(c.bytes);
        EXPECT_EQ(start_and_hear(), lines{}) << "not even the clauses before the fault";
        EXPECT_EQ(serials(), std::vector<std::wstring>{});
        const auto recorded = lines_starting(state_bytes(), "problem: ");
        ASSERT_EQ(recorded.size(), 1u) << state_bytes();
        EXPECT_TRUE(contains(recorded[0], c.problem)) << recorded[0];
        const auto shown = lines_starting(status(), "problem: ");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(contains(shown[0], c.problem)) << shown[0];
    }

    // Put right, it plays from its first operation, and the problem is gone.
    write_description("pause 0; q1 done:1");
    EXPECT_EQ(start_and_hear(), sample_then_done(1, 1));
    EXPECT_TRUE(lines_starting(state_bytes(), "problem: ").empty()) << state_bytes();
    EXPECT_FALSE(contains(status(), "problem"));
}

TEST_F(described_play, AReaderListHoldsTheReadersClauseAndIsEmptyWithoutOne) {
    EXPECT_EQ(serials(), std::vector<std::wstring>{}) << "nothing described";
    play(L"pause 0; q1 done:1");
    EXPECT_EQ(serials(), std::vector<std::wstring>{}) << "no readers clause";
    play(L"readers R1, R2 ,R3; q1 done:1");
    EXPECT_EQ(serials(), (std::vector<std::wstring>{L"R1", L"R2", L"R3"}));
    EXPECT_TRUE(contains(status(), "next: operation 1 of 1")) << "a reader list takes no clause";
    add_reader(L"X9");
    EXPECT_EQ(serials(), std::vector<std::wstring>{L"X9"}) << "the host's own readers come first";
}

TEST_F(described_play, AUtf16DescriptionPlaysAsUtf8Does) {
    std::string bytes = "\xFF\xFE";
    for (char c : std::string("pause 0; readers \xC5; q1 done:1")) bytes += {c, '\0'};
    write_description(bytes);
    EXPECT_EQ(serials(), std::vector<std::wstring>{L"\u00C5"});
    EXPECT_EQ(start_and_hear(), sample_then_done(1, 1));
}

}  // namespace
}  // namespace tav::test
