#pragma once

#include "PriceSource.h"

class TsubMgr;

// The frames' price source over the program's subscription manager: items, groups and list
// rows come from the manager, listeners are registered on its items and lists. Installing it
// makes it the program-wide source until it is freed or another is installed.
class TsubPriceSource : public TPriceSource {
public:
    // A null manager means the program-wide one at the time of each call.
    explicit TsubPriceSource(TsubMgr* manager = nullptr, bool install = true);
    ~TsubPriceSource() override;

    TAttrObject* symbolOf(const QString& code) override;
    TAttrObject* symbolOfStatic(const QString& code) override;
    int stateOf(const TAttrObject* item) const override;
    QString errorTextOf(const TAttrObject* item) const override;
    void AddOnData(TAttrObject* item, const void* owner, DataEvent event) override;
    void DeleteOnData(TAttrObject* item, const void* owner) override;
    bool listOf(const QString& key, const void* owner, ListEvent onComplete) override;
    void cancelList(const QString& key, const void* owner) override;
    void listDataOf(const QString& key, const void* owner, RowEvent onRow) override;
    void cancelListData(const QString& key, const void* owner) override;
    void RefreshOf(const QString& symbol) override;

private:
    TsubMgr* manager() const;

    TsubMgr* m_manager;
};
