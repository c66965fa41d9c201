/* The option pricing library's interface: two C exports that value an option (and its delta)
 * for a volatility, or find the volatility (and the delta there) for an option price.
 * The caller owns every record and result variable; the library only reads the records and
 * writes the result doubles. Failure comes back as a non-zero result, never as an exception. */
#ifndef CABROSY_H
#define CABROSY_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One point of a curve or schedule: years from the valuation date, and a rate as a fraction
 * per year (continuously compounded) or a dividend's cash amount. */
typedef struct RatePoint {
    double time;
    double value;
} RatePoint;

/* count consecutive points starting at items; a count of 0 or below reads nothing. */
typedef struct RateList {
    int32_t count;
    const RatePoint* items;
} RateList;

/* style: 0 european, 1 american, 2 capped. callPut: 0 call, 1 put. */
enum { CABROSY_EUROPEAN = 0, CABROSY_AMERICAN = 1, CABROSY_CAPPED = 2 };
enum { CABROSY_CALL = 0, CABROSY_PUT = 1 };

/* Value and delta at the given volatility; 0 on success. */
int32_t _GetOptionPrice(double spot, double strike, double* price, double years, int32_t style,
                        int32_t steps, int32_t callPut, int32_t maxIter, double accuracy,
                        const RateList* dividends, const RateList* rates,
                        const RateList* discounts, double volatility, double* delta);

/* Implied volatility (-1 when none is found, with delta 0) and the delta there; 0 on
 * success, also when no volatility was found. */
int32_t _Cabrosyulator(double spot, double strike, double optionPrice, double years,
                       int32_t style, int32_t steps, int32_t callPut, int32_t maxIter,
                       double accuracy, const RateList* dividends, const RateList* rates,
                       const RateList* discounts, double* impliedVol, double* delta);

typedef int32_t (*GetOptionPriceFn)(double, double, double*, double, int32_t, int32_t, int32_t,
                                    int32_t, double, const RateList*, const RateList*,
                                    const RateList*, double, double*);
typedef int32_t (*CabrosyulatorFn)(double, double, double, double, int32_t, int32_t, int32_t,
                                   int32_t, double, const RateList*, const RateList*,
                                   const RateList*, double*, double*);

#ifdef __cplusplus
}
#endif

#endif
