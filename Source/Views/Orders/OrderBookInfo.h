#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class TOrderBookFlyTreeView;

// The saved description of one order-book view, streamed in the component text form so a
// desktop layout can carry an order book's views across a restart.
class TOrderBookInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(int ViewType MEMBER ViewType)
    Q_PROPERTY(int Top MEMBER Top)
    Q_PROPERTY(int Left MEMBER Left)
    Q_PROPERTY(int Height MEMBER Height)
    Q_PROPERTY(int Width MEMBER Width)
    Q_PROPERTY(QString Filter MEMBER Filter)
    Q_PROPERTY(QString ViewName MEMBER ViewName)
    Q_PROPERTY(QString OBClassName MEMBER OBClassName)
    Q_PROPERTY(QStringList ColNames MEMBER ColNames)
public:
    explicit TOrderBookInfo(QObject* owner = nullptr, TOrderBookFlyTreeView* view = nullptr);
    void ApplyToView(TOrderBookFlyTreeView* view) const;

    int ViewType = 0;  // 0 grid, 1 tree
    int Top = 0, Left = 0, Height = 0, Width = 0;
    QString Filter, ViewName, OBClassName;
    QStringList ColNames;
};

// The component text of each description, one block after another.
QString WriteViewInfos(const QList<TOrderBookInfo*>& infos);
// The descriptions of a views text; throws the stream's read error on a malformed block.
QList<TOrderBookInfo*> ReadViewInfos(const QString& text, QObject* owner);
