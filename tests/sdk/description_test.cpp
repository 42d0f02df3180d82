// The language of a described play, as tavsim.exe and tavsim.dll both read
// it: what each clause makes, and the first fault with its position.
#include "simulator/description.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tav::test {
namespace {

using sim::script_step;
using kind = script_step::kind;

sim::description read(std::wstring_view text) {
    sim::description d;
    sim::description_error error;
    EXPECT_TRUE(sim::read_description(text, d, error)) << error.position << ": " << std::string(error.what.begin(), error.what.end());
    return d;
}

TEST(description, ReadersPausesAndOperationsInTheirOrder) {
    const sim::description d =
        read(L" readers {A-1} ,B2;q3 q0 done:7;\tpause 0 ;\r\n sample error:-5 done:-2; q1 done:1 ; ");
    EXPECT_EQ(d.readers, (std::vector<std::wstring>{L"{A-1}", L"B2"}));
    ASSERT_EQ(d.operations.size(), 3u);
    EXPECT_EQ(d.operations[0].steps, (std::vector<script_step>{{kind::sample, 3}, {kind::quality, 3},
                                                               {kind::sample, 0}, {kind::quality, 0},
                                                               {kind::done, 7}}));
    EXPECT_EQ(d.operations[0].pause_ms, 300) << "the default pause";
    EXPECT_EQ(d.operations[0].text, L"q3 q0 done:7");
    EXPECT_EQ(d.operations[1].steps,
              (std::vector<script_step>{{kind::sample, 0}, {kind::error, -5}, {kind::done, -2}}));
    EXPECT_EQ(d.operations[1].pause_ms, 0) << "a pause holds for the operations after it";
    EXPECT_EQ(d.operations[1].text, L"sample error:-5 done:-2") << "on one line, as the reader's log shows it";
    EXPECT_EQ(d.operations[2].pause_ms, 0);

    EXPECT_TRUE(read(L"readers R1").operations.empty()) << "readers alone";
    EXPECT_TRUE(read(L"q0 done:1").readers.empty()) << "no readers clause: an empty list";
    EXPECT_EQ(read(L"pause 60000; q0").operations[0].pause_ms, 60000);
}

TEST(description, TheFirstFaultAndWhereItIs) {
    struct malformed {
        const wchar_t* text;
        size_t position;
        const wchar_t* starts;
    };
    const malformed cases[] = {
        {L"", 1, L"the description is empty"},
        {L" \r\n ", 1, L"the description is empty"},
        {L"q3x", 1, L"cannot read \"q3x\""},
        {L"q0 q", 4, L"cannot read \"q\""},
        {L"q0 done:", 4, L"cannot read \"done:\""},
        {L"error:1.5", 1, L"cannot read \"error:1.5\""},
        {L"q0,q1", 1, L"cannot read \"q0,q1\""},
        {L"readers: A; q0", 1, L"cannot read \"readers:\""},
        {L"pause 0; q0; pause 5", 14, L"a pause sets the pause of the operations after it"},
        {L"; q0", 1, L"an empty clause"},
        {L"q0;;", 4, L"an empty clause"},
        {L"q0; ;q1", 5, L"an empty clause"},
        {L"readers ;q0", 1, L"readers names no serial"},
        {L"readers A,", 11, L"an empty serial"},
        {L"readers ,A", 9, L"an empty serial"},
        {L"readers A\tB", 10, L"a blank inside a serial"},
        {L"q0; readers A; readers B", 16, L"a second readers clause"},
        {L"pause; q0", 1, L"pause needs a number"},
        {L"pause x; q0", 7, L"\"x\" is no number"},
        {L"pause -1; q0", 7, L"\"-1\" is no number"},
        {L"pause 60001; q0", 7, L"the pause lies between 0 and 60000 ms"},
        {L"pause 1000000000; q0", 7, L"\"1000000000\" is no number"},
        {L"q0 done:1; q1 done:x; q2 done:y", 15, L"cannot read \"done:x\""},
        {L"q0 0123456789012345678901234567890123456789abc", 4,
         L"cannot read \"0123456789012345678901234567890123456789...\""},
    };
    for (const malformed& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + wcslen(c.text)));
        sim::description d;
        sim::description_error error;
        ASSERT_FALSE(sim::read_description(c.text, d, error));
        EXPECT_EQ(error.position, c.position);
        EXPECT_TRUE(error.what.starts_with(c.starts)) << std::string(error.what.begin(), error.what.end());
    }
}

}  // namespace
}  // namespace tav::test
