#include "command/entry.h"

int main(int argc, char** argv) { return veldan::RunVeldan(argc, argv); }
