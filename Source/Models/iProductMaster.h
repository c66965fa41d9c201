#pragma once

#include "ProductMaster.h"

#include <memory>

class orderITS;

// The product masters of the internet and AE clients: a record is asked of the order server
// on its first lookup ("GetMarginRatio" for a symbol, "GetMarginBySymbolAcct" for a symbol
// and account) and filled by the reply, which the master then announces through
// OnProductUpdate and "CID_PRODUCTUPDATE". Each record is asked once until ClearAll.
class TOrderServerProductMaster : public TProductMaster {
public:
    ~TOrderServerProductMaster() override;

    TProductRecord* GetProductRecord(const QString& symbol) override;
    TProductRecord* GetGroupProductRecord(const QString& symbol, const QString& account) override;

    void OnSymbolMarginReply(TAttrObject* row);
    void OnAccountMarginReply(TAttrObject* row);

protected:
    // Installs the reply events on the order-server client (the program's when none given).
    explicit TOrderServerProductMaster(orderITS* server);
    // The part of a symbol reply the two clients read differently.
    virtual void ReadSymbolReply(TProductRecord& record, const TAttrObject& row) = 0;
    static bool IsTrue(const QString& text) { return text == QLatin1String("True"); }

private:
    // Margin 609 when it is a number: the record becomes a percentage with its margin set,
    // and is announced.
    void applyMargin(TProductRecord& record, const TAttrObject& row);

    orderITS* m_server;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// i-Mode: a symbol reply only ever switches the percentage flag on.
class TiProductMaster : public TOrderServerProductMaster {
public:
    explicit TiProductMaster(orderITS* server = nullptr) : TOrderServerProductMaster(server) {}

protected:
    void ReadSymbolReply(TProductRecord& record, const TAttrObject& row) override;
};

// AE-Mode: a symbol reply sets the percentage flag either way and reads the product type.
class TAEProductMaster : public TOrderServerProductMaster {
public:
    explicit TAEProductMaster(orderITS* server = nullptr) : TOrderServerProductMaster(server) {}

protected:
    void ReadSymbolReply(TProductRecord& record, const TAttrObject& row) override;
};
