#pragma once
// The one-argument functions of the formula language (registered through RegisterUnaryFunctions).
#include <cstdint>

namespace qor {

// The program-wide generator of "random": s := s * 134775813 + 1 (mod 2^32). It starts from the clock;
// tests set it to know the sequence.
void SeedFormulaRandom(uint32_t seed);
// The next value below n (n >= 1), as the generator's upper 32 bits of s * n.
int32_t NextFormulaRandom(int32_t n);

}  // namespace qor
