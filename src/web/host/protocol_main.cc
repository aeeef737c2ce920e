// Writes the page's module of the simulator's numbers (PageProtocolModule) to the file
// named by its one argument: run under node when the page is built.
#include <cstdio>
#include <fstream>

#include "web/host/page_protocol.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: protocol MODULE.js\n", stderr);
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << veldan::PageProtocolModule();
  out.close();
  return out ? 0 : 1;
}
