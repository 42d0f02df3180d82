// The small Win32-based stand-ins for standard facilities the library does
// without: decimal text, a run of values kept in the object, an exclusive lock.
#include "framework/decimal_text.h"
#include "framework/small_array.h"
#include "framework/srw_lock.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>
#include <vector>

namespace tav {
namespace {

struct decimal_case {
    long long value;
    const wchar_t* text;
};

class DecimalText : public ::testing::TestWithParam<decimal_case> {};

// A minus sign when negative, no separators, no padding: the registry's
// miscellaneous status 131473, an SDK error code in a message box.
TEST_P(DecimalText, WritesTheValueAsDigitsWithASignWhenNegative) {
    EXPECT_EQ(decimal_text(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Values, DecimalText,
    ::testing::Values(decimal_case{0, L"0"}, decimal_case{7, L"7"}, decimal_case{10, L"10"},
                      decimal_case{-1, L"-1"}, decimal_case{-12, L"-12"}, decimal_case{131473, L"131473"},
                      decimal_case{LONG_MAX, L"2147483647"}, decimal_case{LONG_MIN, L"-2147483648"},
                      decimal_case{LLONG_MAX, L"9223372036854775807"},
                      decimal_case{LLONG_MIN, L"-9223372036854775808"}));

// Counts the values alive, to show which ones small_array constructs and destroys.
struct tracked {
    static inline int alive = 0;
    int value;
    tracked() noexcept : value(0) { ++alive; }
    ~tracked() { --alive; }
};

TEST(SmallArray, ConstructsOnlyTheValuesInUseEachValueInitialised) {
    small_array<tracked, 4> values;
    EXPECT_EQ(values.size(), 0u);
    EXPECT_EQ(tracked::alive, 0);  // the room for four holds none yet
    values.assign(3);
    EXPECT_EQ(tracked::alive, 3);
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i].value, 0);
}

struct reassignment {
    std::size_t first, then;
};

// With room for 4: in the object and on the heap, and each way between them.
TEST(SmallArray, ReassigningDestroysTheOldValuesWhetherLocalOrOnTheHeap) {
    for (const reassignment r : {reassignment{3, 4}, reassignment{4, 5}, reassignment{5, 4},
                                 reassignment{100, 99}, reassignment{0, 1}, reassignment{6, 0}}) {
        SCOPED_TRACE(testing::Message() << r.first << " then " << r.then);
        small_array<tracked, 4> values;
        values.assign(r.first);
        values.assign(r.then);
        EXPECT_EQ(values.size(), r.then);
        EXPECT_EQ(tracked::alive, static_cast<int>(r.then));
        for (std::size_t i = 0; i < r.then; ++i) values[i].value = static_cast<int>(i);
        for (std::size_t i = 0; i < r.then; ++i) EXPECT_EQ(values.data()[i].value, static_cast<int>(i));
        values.clear();
        EXPECT_EQ(tracked::alive, 0);
        EXPECT_EQ(values.size(), 0u);
    }
    {
        small_array<tracked, 2> values;
        values.assign(50);
    }
    EXPECT_EQ(tracked::alive, 0);  // the destructor frees a heap run too
}

TEST(SmallArray, ScalarValuesStartAtZeroAfterEarlierUse) {
    small_array<unsigned, 8> slots;
    slots.assign(8);
    for (std::size_t i = 0; i < 8; ++i) slots[i] = 0xDEADu;
    slots.assign(8);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(slots[i], 0u) << i;
}

constinit srw_lock counter_lock;  // at namespace scope, usable before any code runs
long counter = 0;

TEST(SrwLock, HoldKeepsOtherThreadsOutUntilItEnds) {
    constexpr int threads = 4, rounds = 20000;
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([] {
            for (int i = 0; i < rounds; ++i) {
                const srw_lock::hold held(counter_lock);
                const long seen = counter;  // a lost update shows if two threads are in here
                if (i % 64 == 0) SwitchToThread();
                counter = seen + 1;
            }
        });
    }
    for (std::thread& t : running) t.join();
    EXPECT_EQ(counter, long{threads} * rounds);
}

}  // namespace
}  // namespace tav
