#pragma once

// Attribute ids of the aggregated depth of an instrument by level (1 to 10): level 1, levels
// 2-5 and levels 6-10 each sit in a block of their own.
namespace DepthAttributes {

constexpr int byLevel(int level, int first, int near, int far) {
    return level == 1 ? first : level <= 5 ? near + level : far + level;
}
constexpr int bidPrice(int level) {
    return byLevel(level, 1, 79, 3174);
}
constexpr int askPrice(int level) {
    return byLevel(level, 2, 89, 3184);
}
constexpr int bidQty(int level) {
    return byLevel(level, 16, 49, 3149);
}
constexpr int askQty(int level) {
    return byLevel(level, 19, 59, 3159);
}
constexpr int bidOrders(int level) {
    return byLevel(level, 55, 54, 3130);
}
constexpr int askOrders(int level) {
    return byLevel(level, 65, 64, 3140);
}

}  // namespace DepthAttributes
