#include "FRate.h"

namespace Ostwel {

void TRate::setRateSize(int n) {
    if (n <= 0) {
        list.count = 0;
        list.items.clear();
        return;
    }
    list.count = n;
    list.items.resize(n);
}

}  // namespace Ostwel
