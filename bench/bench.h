#pragma once
// Every benchmark measures the project against a baseline in the same run
// and prints one line: "NAME: project S s, baseline S s, ratio R".
#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace nw::bench {

struct Benchmark {
    std::string name;
    std::function<void()> run;
};

std::vector<Benchmark>& registry();

struct Register {
    Register(std::string name, std::function<void()> run) {
        registry().push_back({std::move(name), std::move(run)});
    }
};

void printRatio(const std::string& name, double projectSeconds, double baselineSeconds);

// Seconds of wall time that f takes.
double timeIt(const std::function<void()>& f);

}  // namespace nw::bench
