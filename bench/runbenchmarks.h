// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>

/// Runs the benchmarks the command line selects; the exit code of main().
inline int runBenchmarks(int argc, char** argv) {
    // Keep freed memory in the process: otherwise every large buffer comes
    // fresh from the kernel and page faults, whose cost on a virtual machine
    // swings from run to run, drown what is measured.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
