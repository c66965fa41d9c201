#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>

class TOrderBookFlyTreeView;

// The saved description of one order-book view, streamed in the component text form so a
// desktop layout can carry an order book's views across a restart.
class TOrderBookInfo : public QObject {
    Q_OBJECT
public:
    enum TOBVViewType { vGrid = 0, vTree = 1 };
    Q_ENUM(TOBVViewType)
    enum TFormType { ftNormal = 0, ftQuick = 1, ftWork = 2, ftStore = 3 };
    Q_ENUM(TFormType)

private:
    Q_PROPERTY(TOBVViewType ViewType MEMBER ViewType)
    Q_PROPERTY(int Top MEMBER Top)
    Q_PROPERTY(int Left MEMBER Left)
    Q_PROPERTY(int Height MEMBER Height)
    Q_PROPERTY(int Width MEMBER Width)
    Q_PROPERTY(QString Filter MEMBER Filter)
    Q_PROPERTY(QString ViewName MEMBER ViewName)
    Q_PROPERTY(QString OBClassName MEMBER OBClassName)
    Q_PROPERTY(QStringList ColNames MEMBER ColNames)
    Q_PROPERTY(QStringList SortOrder MEMBER SortOrder)
    Q_PROPERTY(QStringList ColWidth MEMBER ColWidth)
    Q_PROPERTY(QFont OBFont READ GetOBFont WRITE SetOBFont)
    Q_PROPERTY(TFormType Formtype MEMBER Formtype)
    Q_PROPERTY(bool isNeedSort MEMBER isNeedSort)
    Q_PROPERTY(bool FMultiSortAsc MEMBER FMultiSortAsc)
public:
    explicit TOrderBookInfo(QObject* owner = nullptr, TOrderBookFlyTreeView* view = nullptr);
    void ApplyToView(TOrderBookFlyTreeView* view) const;

    TOBVViewType ViewType = vGrid;
    int Top = 0, Left = 0, Height = 0, Width = 0;
    QString Filter, ViewName, OBClassName;
    QStringList ColNames;
    QStringList SortOrder;  // the view's sort lines (one column;ASC/DES, or the multiple sort)
    QStringList ColWidth;   // pixels, in the order of ColNames
    QFont GetOBFont() const { return OBFont; }
    void SetOBFont(const QFont& font) { OBFont = font; }
    // The grid font; without a family (a text that named none) it is neither applied nor
    // written.
    QFont OBFont{QString()};
    bool HasOBFont() const { return !OBFont.family().isEmpty(); }
    TFormType Formtype = ftNormal;
    bool isNeedSort = false;
    bool FMultiSortAsc = false;
};

// Keeps only the saved columns the book may still show, each with its width, and only
// those among the multiple sort's columns.
void FilterSavedColumns(TOrderBookInfo& info, const QStringList& allowed);

// The component text of each description, one block after another.
QString WriteViewInfos(const QList<TOrderBookInfo*>& infos);
// The descriptions of a views text; throws the stream's read error on text that is no
// block, and logs and leaves out a block whose properties cannot be read.
QList<TOrderBookInfo*> ReadViewInfos(const QString& text, QObject* owner);
