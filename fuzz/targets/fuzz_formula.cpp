// A price formula as a strategy file or the price box brings it: any text builds or is
// refused with a message in finite time, and a built tree evaluates without a fault.
#include "FuzzSupport.h"
#include "MathExprCalculator.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const TMathExprCalculator& calc = TMathExprCalculator::GetInstance();
    std::unique_ptr<TBitNode> root;
    QString error;
    if (!calc.generateBitTree(text, root, error)) {
        if (error.isEmpty() || root)
            std::abort();
        return 0;
    }
    if (!root)
        std::abort();
    const QStringList vars = {QStringLiteral("A=10.05"), QStringLiteral("B=0"),
                              QStringLiteral("C=1e308")};
    const double v = calc.CalculateBitTree(root.get(), &vars, error);
    if (error.isEmpty() && v != v)
        std::abort();
    return 0;
}
