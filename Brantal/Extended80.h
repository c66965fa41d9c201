#pragma once

#include <QtGlobal>

// The 80-bit extended float of the stored object records: 64-bit significand with an
// explicit integer bit, 15-bit exponent (bias 16383), sign, little-endian. We convert
// bit by bit instead of going through long double, whose size and format depend on the
// compiler and the processor.

// Every double is exactly representable as an extended; denormals become normal.
void DoubleToExtended(double value, quint8 out[10]);

// Rounds to the nearest double, ties to even; overflows to infinity, underflows through
// the denormals to zero. NaN payloads keep their top bits and stay quiet.
double ExtendedToDouble(const quint8 in[10]);
