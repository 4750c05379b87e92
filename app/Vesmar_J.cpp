// Vesmar_J: the main program of the salon system.
#include "shell/start/VesmarStart.h"

int main(int argc, char** argv) { return RunVesmarJ(argc, argv); }
