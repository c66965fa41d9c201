#include "Extended80.h"

#include <bit>
#include <cstring>

namespace {

constexpr quint64 kIntegerBit = quint64(1) << 63;
constexpr int kExtendedBias = 16383;
constexpr int kDoubleBias = 1023;

void store(quint8 out[10], bool negative, int exponent, quint64 significand) {
    for (int i = 0; i < 8; ++i)
        out[i] = quint8(significand >> (8 * i));
    const quint16 top = quint16((negative ? 0x8000 : 0) | (exponent & 0x7FFF));
    out[8] = quint8(top);
    out[9] = quint8(top >> 8);
}

double fromBits(quint64 bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

}  // namespace

void DoubleToExtended(double value, quint8 out[10]) {
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = bits >> 63;
    const int exponent = int((bits >> 52) & 0x7FF);
    const quint64 fraction = bits & ((quint64(1) << 52) - 1);

    if (exponent == 0x7FF) {
        // Infinity keeps only the integer bit; a NaN keeps its payload and quiet bit.
        store(out, negative, 0x7FFF, kIntegerBit | (fraction << 11));
    } else if (exponent == 0) {
        if (fraction == 0) {
            store(out, negative, 0, 0);
        } else {
            const int shift = std::countl_zero(fraction);
            const int unbiased = -1074 + 63 - shift;
            store(out, negative, unbiased + kExtendedBias, fraction << shift);
        }
    } else {
        store(out, negative, exponent - kDoubleBias + kExtendedBias,
              kIntegerBit | (fraction << 11));
    }
}

double ExtendedToDouble(const quint8 in[10]) {
    quint64 significand = 0;
    for (int i = 7; i >= 0; --i)
        significand = (significand << 8) | in[i];
    const quint16 top = quint16(in[8] | (in[9] << 8));
    const quint64 sign = quint64(top >> 15) << 63;
    const int exponent = top & 0x7FFF;

    if (exponent == 0x7FFF) {
        const quint64 fraction = significand & ~kIntegerBit;
        // Only the canonical form with the integer bit is infinity; pseudo-infinities
        // are invalid operands and read as NaN like the processor treats them.
        if (fraction == 0 && (significand & kIntegerBit))
            return fromBits(sign | (quint64(0x7FF) << 52));
        quint64 payload = fraction >> 11;
        payload |= quint64(1) << 51;  // quiet
        return fromBits(sign | (quint64(0x7FF) << 52) | payload);
    }
    if (significand == 0)
        return fromBits(sign);

    // value = significand * 2^(e - bias - 63); denormals and unnormals share this
    // form, the former with e counted as 1.
    int unbiased = (exponent == 0 ? 1 : exponent) - kExtendedBias;
    const int shift = std::countl_zero(significand);
    significand <<= shift;
    unbiased -= shift;  // now the exponent of the leading one bit

    if (unbiased > kDoubleBias)
        return fromBits(sign | (quint64(0x7FF) << 52));

    int drop;  // low bits of the 64-bit significand that do not fit
    if (unbiased >= -1022)
        drop = 11;
    else
        drop = 11 + (-1022 - unbiased);

    quint64 kept;
    bool roundUp;
    if (drop > 64) {
        kept = 0;
        roundUp = false;  // below half of the smallest denormal
    } else if (drop == 64) {
        kept = 0;
        roundUp = significand > kIntegerBit;  // exactly half ties to the even zero
    } else {
        kept = significand >> drop;
        const quint64 rest = significand & ((quint64(1) << drop) - 1);
        const quint64 half = quint64(1) << (drop - 1);
        roundUp = rest > half || (rest == half && (kept & 1));
    }
    if (roundUp)
        ++kept;

    if (unbiased >= -1022) {
        // kept holds 53 bits with the leading one; rounding may carry into bit 53.
        if (kept >> 53) {
            kept >>= 1;
            ++unbiased;
            if (unbiased > kDoubleBias)
                return fromBits(sign | (quint64(0x7FF) << 52));
        }
        return fromBits(sign | (quint64(unbiased + kDoubleBias) << 52) |
                        (kept & ((quint64(1) << 52) - 1)));
    }
    // A denormal that rounds up to 2^52 lands exactly on the smallest normal.
    return fromBits(sign | kept);
}
