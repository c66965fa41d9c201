#pragma once

// A plain working limit order for the order-book tests: account A1 of user U1, 1,000 of
// 00005 at 10 on HKEX; each test changes what its case needs.

#include "zubOrder.h"

#include <memory>

namespace kx2test {

inline std::unique_ptr<TzubOrder> bookOrder(const QString& no, int side, int status = 1) {
    auto o = std::make_unique<TzubOrder>();
    o->zubOrderNo = no;
    o->account = "A1";
    o->user = "U1";
    o->symbol = "00005";
    o->side = side;
    o->status = status;
    o->qty = 1000;
    o->price = 10;
    o->exchange = "HKEX";
    return o;
}

// The order-action tests' plain order: a desk ("D") buy of 1,000 of 00005 at 60.5 on SEHK,
// account A1 of user U1.
inline std::unique_ptr<TzubOrder> deskOrder(const QString& no, int status) {
    auto o = bookOrder(no, 0, status);
    o->exchange = "SEHK";
    o->price = 60.5;
    o->orderSource = "D";
    return o;
}

}  // namespace kx2test
