#pragma once

#include <QString>
#include <QStringList>

// A named set of entitlement codes (the access rights of a user: the codes that enable an
// exchange's trading or a view) with a membership test. Codes compare without regard to
// letter case. The list keeps the order in which the codes were added; the test searches a
// copy kept sorted, so a code added out of order is found as well.
class TEntitlement {
public:
    explicit TEntitlement(const QString& name = QString());
    // A set holding these codes, in their order.
    explicit TEntitlement(const QStringList& codes, const QString& name = QString());

    void AddEntitle(const QString& code);
    void AddEntitle(const QStringList& codes);
    bool isEntitledCheck(const QString& code) const;

    const QStringList& codes() const { return m_codes; }
    const QString& name() const { return m_name; }

private:
    QStringList m_codes;   // in the order of adding
    QStringList m_sorted;  // the same codes, sorted without regard to case
    QString m_name;
};
