// veldan: the simulator on the terminal it is started from.
#include "terminal/entry.h"

int main(int argc, char** argv) { return veldan::RunVeldan(argc, argv); }
