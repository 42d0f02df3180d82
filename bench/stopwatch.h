#pragma once
// Side-by-side timing: the contenders of one comparison run in turns,
// repetition after repetition, so that whatever slows the machine down for a
// moment slows all of them alike; each gets the median of its repetitions.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace tav::bench {

class comparison {
public:
    // body(n) does the measured thing n times.
    using body = std::function<void(long)>;

    explicit comparison(std::string title) : title_(std::move(title)) {}

    // The first contender added is the one the others are compared with.
    void add(std::string name, body run) { contenders_.push_back({std::move(name), std::move(run), 0, {}}); }

    // Runs after every batch, untimed (to empty logs that grow with each call).
    void between(std::function<void()> tidy) { tidy_ = std::move(tidy); }

    void run(int repetitions, double batch_ms) {
        for (contender& c : contenders_) {
            c.iterations = calibrate(c.run, batch_ms);
            if (tidy_) tidy_();
        }
        for (int r = 0; r < repetitions; ++r)
            for (contender& c : contenders_) {
                c.samples.push_back(seconds_per_call(c.run, c.iterations));
                if (tidy_) tidy_();
            }
    }

    double median_of(size_t index) const {
        std::vector<double> s = contenders_[index].samples;
        std::sort(s.begin(), s.end());
        return s.empty() ? 0 : s[s.size() / 2];
    }

    // A Markdown table: median per call, and the ratio to the first contender.
    void print() const {
        std::printf("\n#### %s\n\n| path | median per call | spread (min-max) | ratio to `%s` |\n|---|---:|---:|---:|\n",
                    title_.c_str(), contenders_.empty() ? "" : contenders_[0].name.c_str());
        const double floor = contenders_.empty() ? 0 : median_of(0);
        for (size_t i = 0; i < contenders_.size(); ++i) {
            const auto [low, high] = std::minmax_element(contenders_[i].samples.begin(), contenders_[i].samples.end());
            std::printf("| %s | %s | %s - %s | %.2f |\n", contenders_[i].name.c_str(), duration(median_of(i)).c_str(),
                        duration(*low).c_str(), duration(*high).c_str(), floor > 0 ? median_of(i) / floor : 0.0);
        }
        std::fflush(stdout);
    }

    static std::string duration(double seconds) {
        char text[32];
        if (seconds < 1e-6)
            std::snprintf(text, sizeof(text), "%.0f ns", seconds * 1e9);
        else if (seconds < 1e-3)
            std::snprintf(text, sizeof(text), "%.2f us", seconds * 1e6);
        else
            std::snprintf(text, sizeof(text), "%.2f ms", seconds * 1e3);
        return text;
    }

private:
    struct contender {
        std::string name;
        body run;
        long iterations;
        std::vector<double> samples;
    };

    static double now() noexcept {
        static const double frequency = [] {
            LARGE_INTEGER f;
            QueryPerformanceFrequency(&f);
            return static_cast<double>(f.QuadPart);
        }();
        LARGE_INTEGER t;
        QueryPerformanceCounter(&t);
        return static_cast<double>(t.QuadPart) / frequency;
    }

    static double seconds_per_call(const body& run, long n) {
        const double start = now();
        run(n);
        return (now() - start) / static_cast<double>(n);
    }

    // Iterations that take about batch_ms (after a warm-up call).
    static long calibrate(const body& run, double batch_ms) {
        run(1);
        long n = 1;
        for (;;) {
            const double took = seconds_per_call(run, n) * static_cast<double>(n);
            if (took * 1e3 >= batch_ms / 4 || n >= (1l << 24)) {
                const double per_call = took / static_cast<double>(n);
                return std::max(1l, static_cast<long>(batch_ms / 1e3 / per_call));
            }
            n *= 4;
        }
    }

    std::string title_;
    std::vector<contender> contenders_;
    std::function<void()> tidy_;
};

}  // namespace tav::bench
