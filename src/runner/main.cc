#include <cstdio>

#include "runner/runner.h"

int main(int argc, char** argv) { return veldan::RunRunner(argc, argv, stdin, stdout, stderr); }
