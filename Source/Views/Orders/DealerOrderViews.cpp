/*
 * Builds the parts of a two-grid view and connects them to shared state, keeping nothing itself:
 * widgets and listener handles go back to the caller through reference parameters. The account
 * travels through tag 10 of the global selection. Leaving the entry writes it, Listen passes the
 * change to the caller's onAccount, and TakeSelectedAccount brings the value into the view.
 */
#include "DealerOrderViews.h"

#include "AcctEdit.h"
#include "EntrySettings.h"
#include "FrameKx2Base.h"
#include "GlobalSelection.h"
#include "Kx2BaseFlyGridView.h"
#include "Kx2EventMgr.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "zubOrder.h"
#include "rtStringList.h"
#include "zubOrderBaseModel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QSplitter>
#include <QVBoxLayout>

namespace DealerOrderViews {

// Tests one bit of flags3, cast to unsigned first; the order must not be null.
bool IsFmsOrder(const TzubOrder* order) {
    return quint32(order->flags3) & 0x200u;
}

// The language is read on every call, so texts already set on widgets keep the language they were
// made in.
QString Text(const char* key) {
    return TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(key),
        TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

QString LoggedUser() {
    TUserProfile* profile = TUserProfile::GetInstance();
    return profile ? profile->UserID : QString();
}

QWidget* BuildAccountBar(QWidget* owner, AccountBar& bar,
                         const std::function<QString()>& current) {
    auto* panel = new QWidget(owner);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedHeight(36);
    auto* top = new QHBoxLayout(panel);
    top->setContentsMargins(8, 4, 8, 4);
    bar.label = new QLabel(Text("Account"), panel);
    bar.edit = new TAccountEdit(panel);
    bar.edit->setObjectName(QStringLiteral("edtAccount"));
    bar.edit->setFixedWidth(137);
    QFont bold = bar.edit->font();
    bold.setBold(true);
    bar.edit->setFont(bold);
    bar.showAll = new QCheckBox(Text("Show All"), panel);
    bar.showAll->setObjectName(QStringLiteral("cbShowAll"));
    top->addWidget(bar.label);
    top->addSpacing(6);
    top->addWidget(bar.edit);
    top->addSpacing(12);
    top->addWidget(bar.showAll);
    top->addStretch();
    // The lambda copies this pointer because bar belongs to the caller and is only borrowed here.
    // The current function is called when editing ends, so it gives the account of that moment.
    TAccountEdit* edit = bar.edit;
    QObject::connect(edit, &QLineEdit::editingFinished, panel, [edit, current] {
        const QString text = edit->text().trimmed();
        // Qt signals the end of editing on Enter and again on losing focus, so an unchanged
        // account must not be published twice. With "A1" current, leaving "a1" or a blank entry
        // publishes nothing.
        if (!text.isEmpty() && text.compare(current(), Qt::CaseInsensitive) != 0)
            TGlobalSelection::GetInstance().setValue(10, text);
    });
    return panel;
}

TKx2BaseFlyGridView* AddGridPanel(QSplitter* splitter, const char* name, QLabel*& caption,
                                  const QString& text, QLabel** info) {
    auto* panel = new QWidget(splitter);
    panel->setObjectName(QString::fromLatin1(name));
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(2);
    auto* head = new QHBoxLayout;
    caption = new QLabel(text, panel);
    head->addWidget(caption);
    if (info) {
        *info = new QLabel(panel);
        head->addWidget(*info);
    }
    head->addStretch();
    box->addLayout(head);
    auto* grid = new TKx2BaseFlyGridView(panel);
    box->addWidget(grid, 1);
    splitter->addWidget(panel);
    return grid;
}

bool TakeSelectedAccount(QString& account, TAccountEdit* edit) {
    const QString selected = TGlobalSelection::GetInstance().getValue(10).trimmed();
    // Compared with the text in the entry, not with account. If the entry shows A1 and B2 is
    // selected, AcctIndependent keeps A1 and returns false; otherwise both become B2.
    const bool differs = selected.compare(edit->text().trimmed(), Qt::CaseInsensitive) != 0;
    if (differs && EntrySettings::preferenceOn(QStringLiteral("AcctIndependent")))
        return false;
    // Case-sensitive, unlike the test above, so a selection that differs only in case still
    // updates the spelling. QLineEdit's setText does not signal the end of editing, so the value
    // is not published back.
    if (selected != account) {
        account = selected;
        edit->setText(selected);
    }
    return true;
}

void Listen(TFrameKx2Base* view, const QString& addHandleChannel, const Listeners& listeners,
            TNotifyHandle& accountHandle, TNotifyHandle& colourHandle) {
    accountHandle = TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("10"), [f = listeners.onAccount](TObjectRef, TObjectRef) { f(); }, view);
    // Each lambda holds its own copy of the function, so the Listeners object may be a temporary.
    if (TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance())
        list->RegisterCallback(
            [f = listeners.onOrderList](TObjectRef e, TObjectRef) { f(e); }, view);
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        hub->FireChannelizedEvent(addHandleChannel, view);
        colourHandle = hub->ListenChannel(
            kx2cid::COLORUPDATE, [f = listeners.onColour](TObjectRef, TObjectRef) { f(); }, view);
    }
    // The key is made while the view is alive, because destroyed is emitted from the QObject
    // destructor, when the derived parts are already gone. The list is fetched again since it may
    // no longer exist by then.
    QObject::connect(view, &QObject::destroyed, [key = TObjectRef(view)] {
        if (TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance())
            list->RemoveCallback(key);
    });
}

void SetUpGrids(TFrameKx2Base* view, std::initializer_list<TKx2BaseFlyGridView*> grids) {
    // Must come before the loop, which copies the view's TitleFont and DataFont to the grids.
    view->InitializeFont();
    for (TKx2BaseFlyGridView* grid : grids) {
        grid->AllowSort = true;
        grid->SetTitleFont(view->TitleFont);
        grid->SetTextFont(view->DataFont);
    }
}

QString OrderNumParam(const QStringList& params) {
    if (params.isEmpty())
        return {};
    // Joining first restores one comma text from parameters that were split at commas:
    // "Account=A1" and "OrderNum=123" become one list, which gives "123".
    rt::TStringList pairs;
    pairs.SetCommaText(params.join(u','));
    return pairs.Values(QStringLiteral("OrderNum")).trimmed();
}

void ApplyColours(TFrameKx2Base* view, std::initializer_list<QLabel*> labels,
                  const AccountBar& bar, std::initializer_list<TKx2BaseFlyGridView*> grids) {
    // Has to run first, as the view's colour fields are read from here on.
    view->InitializeColor();
    TFrameKx2Base::applyWindowColor(view, view->BackColor);
    // Only names of "Panel" plus one digit match, so a panel named Panel2 is coloured and one
    // named Panel12 is not. Names passed to AddGridPanel must follow this pattern.
    for (QWidget* panel :
         view->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^Panel\\d$"))))
        TFrameKx2Base::applyWindowColor(panel, view->BackColor);
    for (QLabel* label : labels)
        TFrameKx2Base::applyFontColor(label, view->LabelFontColor);
    TFrameKx2Base::applyFontColor(bar.showAll, view->LabelFontColor);
    bar.edit->UpdateColor();
    for (TKx2BaseFlyGridView* grid : grids)
        grid->UpdateColor();
}

}  // namespace DealerOrderViews
