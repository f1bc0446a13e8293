#pragma once

// The crash points of the child program (see Interpose.cpp).
namespace crashpoints {

// Starts counting the calls that change the file system, reading
// KORVANE_KILL_AT and KORVANE_TRACE.
void arm();

// Stops counting; gives the number of calls counted.
long disarm();

} // namespace crashpoints
