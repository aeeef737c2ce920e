#include <iostream>

#include "assembler/tool.h"

int main(int argc, char** argv) {
  return veldan::RunAssemblerTool(argc, argv, std::cout, std::cerr);
}
