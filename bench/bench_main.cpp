/*
 * Runs the benchmarks that the command line picks and holds the timing helpers they share.
 * Register objects fill the registry during static initialisation; main then walks it and calls
 * each chosen run. compareBestOf alternates the two sides, keeps the shortest time of each and
 * prints their ratio, so a ratio below 1 means the project side was the faster one.
 */
#include "bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include <QtGlobal>

namespace nw::bench {

std::vector<Benchmark>& registry() {
    // Created on first use, so a Register in another source file can add to it whatever the order
    // of static initialisation.
    static std::vector<Benchmark> benchmarks;
    return benchmarks;
}

void printRatio(const std::string& name, double projectSeconds, double baselineSeconds) {
    std::printf("%s: project %.3f s, baseline %.3f s, ratio %.2f\n", name.c_str(), projectSeconds,
                baselineSeconds, projectSeconds / baselineSeconds);
    std::fflush(stdout);
}

int rounds(int least) {
    // Unset or not a number gives 0, and least then wins.
    const int asked = qEnvironmentVariableIntValue("NAMWANDEL_BENCH_ROUNDS");
    return std::max(least, asked);
}

long statusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(status, line)) {
        // The colon check keeps a field from matching a longer name that starts alike. The value
        // is in kB: "VmRSS:  2048 kB" gives 2097152.
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::stol(line.substr(n + 1)) * 1024;
    }
    return -1;
}

double timeIt(const std::function<void()>& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void inTurn(int round, const std::function<void()>& a, const std::function<void()>& b) {
    if (round % 2 == 0) {
        a();
        b();
    } else {
        b();
        a();
    }
}

void compareBestOf(const std::string& name, const std::function<double()>& project,
                   const std::function<double()>& baseline, int rounds) {
    double p = 1e9;
    double b = 1e9;
    // Qualified because the parameter hides the function.
    const int total = nw::bench::rounds(rounds);
    for (int round = 0; round < total; ++round)
        inTurn(
            round, [&] { b = std::min(b, baseline()); }, [&] { p = std::min(p, project()); });
    printRatio(name, p, b);
}

}  // namespace nw::bench

// Without arguments every benchmark but the large ones; otherwise each one
// named, and "all-1m" for all the large ones.
int main(int argc, char** argv) {
    auto& benchmarks = nw::bench::registry();
    if (argc == 1) {
        for (const auto& b : benchmarks) {
            if (!b.large)
                b.run();
        }
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        const bool allLarge = std::strcmp(argv[i], "all-1m") == 0;
        bool known = false;
        for (const auto& b : benchmarks) {
            if (allLarge ? b.large : b.name == argv[i]) {
                known = true;
                b.run();
            }
        }
        // Names before the unknown one have already run by now.
        if (!known) {
            std::fprintf(stderr, "unknown benchmark %s; known: all-1m", argv[i]);
            for (const auto& b : benchmarks)
                std::fprintf(stderr, " %s", b.name.c_str());
            std::fprintf(stderr, "\n");
            return 2;
        }
    }
    return 0;
}
