#pragma once
// The objects the settings unit makes right after the load and frees at the end: the lock
// file of the lock folder, the save lock file and the standing logs.

// Needs Environment loaded. Writes the problems the load found into ErrorLog once.
void StartStandingObjects();
void StopStandingObjects();
