#pragma once

class TexchOrder;
class TzubOrder;
class TzubTrade;

// A record filter: each kind of record is accepted unless a subclass says otherwise.
class TFilter {
public:
    virtual ~TFilter() = default;
    virtual bool filterExchs(const TexchOrder& order) const;
    virtual bool filterTrades(const TzubTrade& trade) const;
};
