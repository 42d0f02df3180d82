#include "tests/reliability/resource_meter.h"

#include <psapi.h>

#include <cstdio>
#include <vector>

namespace tav::reliability {
namespace {

// GDI objects of the process. GetGuiResources where it counts; where it
// answers 0 (Wine), the room left in the process's GDI handle table, filled
// with probe brushes that are deleted at once: objects in use are the
// table's capacity minus that room, and the capacity is fixed, so a change
// in use is exact.
long gdi_room() noexcept {
    std::vector<HGDIOBJ> probes;
    try {
        probes.reserve(70000);
        for (;;) {
            HGDIOBJ probe = CreateSolidBrush(RGB(1, 2, 3));
            if (!probe) break;
            probes.push_back(probe);
            if (probes.size() >= 200000) break;
        }
    } catch (...) {
    }
    for (HGDIOBJ probe : probes) DeleteObject(probe);
    return static_cast<long>(probes.size());
}

long gdi_capacity() noexcept {
    static const long capacity = [] {
        // The table's capacity is room plus what is in use; measured once, at
        // first use, when little is in use; what matters is the difference.
        return gdi_room();
    }();
    return capacity;
}

long gdi_objects_in_use(DWORD reported) noexcept {
    if (reported) return static_cast<long>(reported);
    return gdi_capacity() - gdi_room();
}

struct window_count {
    DWORD thread;
    long count = 0;
};

BOOL CALLBACK count_child(HWND, LPARAM counter) noexcept {
    ++reinterpret_cast<window_count*>(counter)->count;
    return TRUE;
}

BOOL CALLBACK count_top_level(HWND window, LPARAM counter) noexcept {
    ++reinterpret_cast<window_count*>(counter)->count;
    EnumChildWindows(window, count_child, counter);
    return TRUE;
}

long thread_windows() noexcept {
    window_count counter{GetCurrentThreadId()};
    EnumThreadWindows(counter.thread, count_top_level, reinterpret_cast<LPARAM>(&counter));
    for (HWND w = nullptr; (w = FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr));)
        if (GetWindowThreadProcessId(w, nullptr) == counter.thread) ++counter.count;
    return counter.count;
}

size_t committed_private_bytes() noexcept {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    if (GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                             sizeof(counters)) &&
        counters.PrivateUsage)
        return counters.PrivateUsage;
    // Wine answers 0: add up the committed private regions of the address space.
    size_t total = 0;
    MEMORY_BASIC_INFORMATION region;
    for (const char* at = nullptr; VirtualQuery(at, &region, sizeof(region)) == sizeof(region);) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
        const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        if (next <= at) break;
        at = next;
    }
    return total;
}

size_t heap_bytes_in_use() noexcept {
    HANDLE heaps[256];
    const DWORD n = GetProcessHeaps(256, heaps);
    size_t total = 0;
    for (DWORD i = 0; i < n && i < 256; ++i) {
        if (!HeapLock(heaps[i])) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
        HeapUnlock(heaps[i]);
    }
    return total;
}

long long difference(size_t end, size_t baseline) noexcept {
    return static_cast<long long>(end) - static_cast<long long>(baseline);
}

}  // namespace

std::string describe_measures() {
    const DWORD gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    const DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    std::string text;
    text += gdi ? "GDI objects: GetGuiResources" : "GDI objects: GetGuiResources answers 0 here; counted by filling the "
                                                 "process's GDI handle table with probe brushes (capacity " +
                                                     std::to_string(gdi_capacity()) + " free at start)";
    text += user ? "; USER objects: GetGuiResources"
                 : "; USER objects: GetGuiResources answers 0 here and the USER table is shared with other "
                   "processes, so windows of this thread are counted (the only USER objects the controls make)";
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof(counters));
    text += counters.PrivateUsage ? "; private bytes: PrivateUsage"
                                  : "; private bytes: PrivateUsage answers 0 here, committed private regions summed";
    text += "; heap bytes: HeapWalk of every process heap";
    return text;
}

resource_figures measure(sim::controller& sim, const library_under_test& library) noexcept {
    resource_figures f;
    sim.get_LiveObjects(&f.live_objects);
    f.can_unload = library.can_unload_now();
    f.gdi_reported = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    f.user_reported = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    f.gdi_objects = gdi_objects_in_use(f.gdi_reported);
    f.windows = thread_windows();
    f.private_bytes = committed_private_bytes();
    f.heap_bytes = heap_bytes_in_use();
    return f;
}

void print_figures(const char* label, const resource_figures& f) {
    std::printf("  %-28s live SDK objects %ld, DllCanUnloadNow %s, GDI %ld, USER %lu, windows %ld, private %zu KiB, "
                "heap %zu B\n",
                label, f.live_objects, f.can_unload == S_OK ? "S_OK" : "S_FALSE", f.gdi_objects,
                static_cast<unsigned long>(f.user_reported), f.windows, f.private_bytes / 1024, f.heap_bytes);
    std::fflush(stdout);
}

std::string still_alive(const resource_figures& end) {
    std::string alive;
    if (end.live_objects != 0) alive += "simulated SDK objects alive: " + std::to_string(end.live_objects) + "\n";
    if (end.can_unload != S_OK) alive += "DllCanUnloadNow does not answer S_OK\n";
    return alive;
}

std::string growth_between(const resource_figures& baseline, const resource_figures& end, const leak_bounds& bounds) {
    std::string leaks;
    auto add = [&](const char* what, long long grew, long long bound) {
        if (grew <= bound) return;
        leaks += std::string(what) + " grew by " + std::to_string(grew) + " (bound " + std::to_string(bound) + ")\n";
    };
    add("GDI objects", end.gdi_objects - baseline.gdi_objects, bounds.gdi_objects);
    add("USER objects", static_cast<long long>(end.user_reported) - baseline.user_reported, bounds.user_objects);
    add("windows", end.windows - baseline.windows, bounds.user_objects);
    add("private bytes", difference(end.private_bytes, baseline.private_bytes),
        static_cast<long long>(bounds.private_bytes));
    add("heap bytes", difference(end.heap_bytes, baseline.heap_bytes), static_cast<long long>(bounds.heap_bytes));
    return leaks;
}

}  // namespace tav::reliability
