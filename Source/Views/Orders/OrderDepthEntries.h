#pragma once

#include <QString>

#include <functional>

// One side of an order-depth item (attribute 416 bids, 417 asks): entries separated by ",",
// each "id:quantity:price[:flag]". Reading stops at an entry of fewer than three fields; an
// entry whose quantity is no whole number, or whose price is no positive number, is skipped.
// Calls `entry` with each price and quantity read; answers false when an entry was skipped
// for its quantity.
bool ReadOrderDepthEntries(const QString& text,
                           const std::function<void(double price, qint64 qty)>& entry);
