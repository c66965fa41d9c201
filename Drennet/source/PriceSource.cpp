/*
 * Holds a non-owning pointer to the current source, cleared when that source is destroyed.
 */
#include "PriceSource.h"

namespace {
TPriceSource* g_last = nullptr;
}

TPriceSource::~TPriceSource() {
    if (g_last == this)
        g_last = nullptr;
}

TPriceSource* TPriceSource::last() {
    return g_last;
}

void TPriceSource::setLast(TPriceSource* source) {
    g_last = source;
}
