#pragma once
// The start of Vesmar_N: one running copy per program file and user; a second start asks
// the running one to show its window and ends.

int RunVesmarN(int argc, char** argv);
