#pragma once

#include "AmendmentModel.h"

#include <memory>

namespace rt {
class TQuery;
}

// The amendment history read from the broker database's audit trail: the order's rows
// without trade and sub-order rows, in time-stamp order.
class TDBAmendmentHistory : public TAmendmentHistory {
public:
    TDBAmendmentHistory();
    ~TDBAmendmentHistory() override;
    void Load(TexchOrder* order) override;
    void ReadAmendments(TexchOrder* order);

private:
    std::unique_ptr<rt::TQuery> m_query;
};
