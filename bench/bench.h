#pragma once
// Every benchmark measures the project against a baseline in the same run
// and prints one line: "NAME: project S s, baseline S s, ratio R".
#include "batch/run/reporter.h"

#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace nw::bench {

struct Benchmark {
    std::string name;
    std::function<void()> run;
    // Left out of the plain run: named, or all of them with "all-1m".
    bool large = false;
};

std::vector<Benchmark>& registry();

struct Register {
    Register(std::string name, std::function<void()> run, bool large = false) {
        registry().push_back({std::move(name), std::move(run), large});
    }
};

void printRatio(const std::string& name, double projectSeconds, double baselineSeconds);

// How many rounds a comparison runs: at least `least`, more where
// NAMWANDEL_BENCH_ROUNDS asks for more. The kernel's renames of 100,000
// files vary by a fifth from one folder to the next on a busy machine; more
// rounds give steadier best figures.
int rounds(int least);

// Seconds of wall time that f takes.
double timeIt(const std::function<void()>& f);

// A size field of /proc/self/status (VmRSS, VmHWM) in bytes; -1 where
// there is none.
long statusBytes(const char* field);

// Runs a and b in one round, b first in every other round, so neither
// always meets the file system in the state the other left.
void inTurn(int round, const std::function<void()>& a, const std::function<void()>& b);

// Runs each side `rounds` times (each call returns the seconds of one run),
// alternating which goes first so neither always meets the file system in
// the state the other left, and prints the best of each as a ratio line.
void compareBestOf(const std::string& name, const std::function<double()>& project,
                   const std::function<double()>& baseline, int rounds = 4);

// A batch reporter that shows nothing and counts the failed renames.
class QuietReporter : public BatchReporter {
  public:
    void setProgressMaximum(int) override {}
    void setProgressPosition(int) override {}
    void renameFailed(const QString&) override { ++failures; }
    void setCountText(const QString&) override {}
    int failures = 0;
};

}  // namespace nw::bench
