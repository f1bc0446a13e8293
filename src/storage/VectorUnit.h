#pragma once

// Code that leaves the upper halves of the AVX registers in use (Qt's string
// hashing does, on processors with VAES, at every hash table lookup) makes
// the SSE code that follows run far slower on Intel processors: SQLite's
// LIKE, which scans with SSE4.2, ran 2.4 times slower after any Qt call.
// Clearing them before the engine runs is one instruction.
void prepareVectorUnit();
