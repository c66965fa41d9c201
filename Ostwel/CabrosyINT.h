#pragma once

#include "Cabrosy.h"
#include "rtLibrary.h"

#include <QString>

#include <memory>
#include <vector>

namespace Ostwel {

// The record through which a schedule reaches the pricing library, and its points. Both are
// the library's own C types (Cabrosy.h); the analyser's schedules convert into them.
using RateList = ::RateList;
using RateListPoint = ::RatePoint;

// The points of one RateList and the record that names them, alive for one library call.
struct RateListBuffer {
    std::vector<RateListPoint> points;
    RateList record{0, nullptr};

    void add(double time, double value) { points.push_back({time, value}); }
    // count = the points added; keepOneZeroPoint leaves a zero point behind an empty list.
    const RateList* finish(bool keepOneZeroPoint);
};

// The two exports of the pricing library "Cabrosy", bound by name through rt::TLibrary when
// first wanted. When the library cannot be loaded both are null and error() says why; the
// analyser then reports that instead of calling.
class CabrosyINT {
public:
    static CabrosyINT& instance();
    // Binds the library of that name in place of the current one (the default "Cabrosy").
    static void rebind(const QString& libraryName);

    bool bound() const { return GetOptionPrice && Cabrosyulator; }
    QString error() const { return m_error; }

    GetOptionPriceFn GetOptionPrice = nullptr;
    CabrosyulatorFn Cabrosyulator = nullptr;

    CabrosyINT(const CabrosyINT&) = delete;
    CabrosyINT& operator=(const CabrosyINT&) = delete;

private:
    CabrosyINT() = default;
    void bind(const QString& libraryName);

    std::unique_ptr<rt::TLibrary> m_library;
    QString m_error;
};

}  // namespace Ostwel
