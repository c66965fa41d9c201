#pragma once

namespace rt {

// Puts the upper halves of the processor's vector registers back in their cleared state,
// where it has them. The program is built for processors without those registers, so its
// floating-point arithmetic uses the older instructions, which keep the upper halves as they
// are: while library code (the text hashes, on a processor with 512-bit vectors) has left
// them in use, each such instruction waits for the last one that wrote its register, and a
// loop of arithmetic runs at a fraction of its speed. Call it before such a loop, after the
// lookups that precede it. Between calls no value lives in the upper halves, so clearing
// them there changes nothing but the speed.
void ClearUpperVectorState();

}  // namespace rt
