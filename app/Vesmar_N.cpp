// Vesmar_N: the caller-ID monitor of the salon system.
#include "callerid/NumberDisplayStart.h"

int main(int argc, char** argv) { return RunVesmarN(argc, argv); }
