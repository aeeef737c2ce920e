// FUZZ_CHECK: a condition every fuzz input must keep. A broken one names itself on
// standard error and traps, so that libFuzzer keeps the input as a crash.
#pragma once

#include <cstdio>

[[noreturn]] inline void FuzzCheckFailed(const char* condition) {
  std::fprintf(stderr, "fuzz check failed: %s\n", condition);
  __builtin_trap();
}

#define FUZZ_CHECK(condition)                      \
  do {                                             \
    if (!(condition)) FuzzCheckFailed(#condition); \
  } while (0)
