#include "CabrosyINT.h"

namespace Ostwel {

const RateList* RateListBuffer::finish(bool keepOneZeroPoint) {
    record.count = int32_t(points.size());
    if (points.empty() && keepOneZeroPoint)
        points.push_back({0, 0});
    record.items = points.empty() ? nullptr : points.data();
    return &record;
}

CabrosyINT& CabrosyINT::instance() {
    static CabrosyINT bound;
    static const bool once = (bound.bind(QStringLiteral("Cabrosy")), true);
    (void)once;
    return bound;
}

void CabrosyINT::rebind(const QString& libraryName) {
    instance().bind(libraryName);
}

void CabrosyINT::bind(const QString& libraryName) {
    GetOptionPrice = nullptr;
    Cabrosyulator = nullptr;
    m_library.reset();
    QString why;
    auto library = rt::TLibrary::Load(libraryName, &why);
    if (!library) {
        m_error = QStringLiteral("The option pricing library %1 cannot be loaded: %2")
                      .arg(libraryName, why);
        return;
    }
    auto price = library->proc<GetOptionPriceFn>("_GetOptionPrice");
    auto implied = library->proc<CabrosyulatorFn>("_Cabrosyulator");
    if (!price || !implied) {
        m_error = QStringLiteral("The option pricing library %1 lacks %2")
                      .arg(library->fileName(),
                           QLatin1String(price ? "_Cabrosyulator" : "_GetOptionPrice"));
        return;
    }
    m_error.clear();
    m_library = std::move(library);
    GetOptionPrice = price;
    Cabrosyulator = implied;
}

}  // namespace Ostwel
