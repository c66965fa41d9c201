#include "Dividend.h"

namespace Ostwel {

void TDivRate::setDivElements(int n) {
    if (n < 1) {
        list.count = 0;
        list.items.clear();
        return;
    }
    list.count = n;
    list.items.resize(n);
}

}  // namespace Ostwel
