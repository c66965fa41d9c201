#include "Kx2QuoteRefresh.h"

#include "AEExchangeAction.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "MarketViewSupport.h"
#include "SymbolHistoryEdit.h"
#include "rtStringList.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct RegisterQuoteRefresh {
    RegisterQuoteRefresh() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2QuoteRefreshFrame); });
    }
} registerQuoteRefresh;

const QString kExchange = QStringLiteral("SEHK");

bool allowedInSymbol(QChar c) {
    return c.isLetterOrNumber() || c == u'.' || c == u'/';
}

}  // namespace

TKx2QuoteRefreshFrame::TKx2QuoteRefreshFrame(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2QuoteRefreshFrame"));
}

int TKx2QuoteRefreshFrame::GetFrameGroupIndex() const {
    return MarketViewSupport::styled(3, 1);
}

int TKx2QuoteRefreshFrame::GetFrameMenuItemIndex() const {
    return MarketViewSupport::styled(12, 16);
}

QString TKx2QuoteRefreshFrame::GetMenuCaption() const {
    return MarketViewSupport::caption("Quote Refresh");
}

bool TKx2QuoteRefreshFrame::GetIsVisible() const {
    return MarketViewSupport::entitled(GetRequireEntitlement());
}

TFrameKx2Base* TKx2QuoteRefreshFrame::Clone() {
    auto* view = new TKx2QuoteRefreshFrame();
    view->build();
    return view;
}

void TKx2QuoteRefreshFrame::build() {
    pnlQuoteRefresh = new QWidget(this);
    pnlQuoteRefresh->setObjectName(QStringLiteral("pnlQuoteRefresh"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlQuoteRefresh);
    auto* layout = new QVBoxLayout(pnlQuoteRefresh);

    gbRefreshType = new QGroupBox(MarketViewSupport::caption("Refresh Type"), pnlQuoteRefresh);
    gbRefreshType->setObjectName(QStringLiteral("gbRefreshType"));
    auto* types = new QHBoxLayout(gbRefreshType);
    cbPrice = new QCheckBox(gbRefreshType);
    cbPrice->setObjectName(QStringLiteral("cbPrice"));
    lblPrice = new QLabel(MarketViewSupport::caption("Price"), gbRefreshType);
    lblPrice->setObjectName(QStringLiteral("lblPrice"));
    cbPage = new QCheckBox(gbRefreshType);
    cbPage->setObjectName(QStringLiteral("cbPage"));
    lblPage = new QLabel(MarketViewSupport::caption("Page"), gbRefreshType);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    for (QWidget* w : std::initializer_list<QWidget*>{cbPrice, lblPrice, cbPage, lblPage})
        types->addWidget(w);
    lblPrice->installEventFilter(this);
    lblPage->installEventFilter(this);
    connect(cbPrice, &QCheckBox::clicked, this, [this] { cbPriceClick(); });
    connect(cbPage, &QCheckBox::clicked, this, [this] { cbPageClick(); });
    layout->addWidget(gbRefreshType);

    gbInputDate = new QGroupBox(pnlQuoteRefresh);
    gbInputDate->setObjectName(QStringLiteral("gbInputDate"));
    auto* input = new QVBoxLayout(gbInputDate);
    lblEnter = new QLabel(MarketViewSupport::caption("Please Enter"), gbInputDate);
    lblEnter->setObjectName(QStringLiteral("lblEnter"));
    eSymbol = new TSymbolHistoryEdit(gbInputDate);
    eSymbol->setObjectName(QStringLiteral("eSymbol"));
    eSymbol->setExchagne(kExchange);
    if (QLineEdit* edit = eSymbol->lineEdit())
        edit->installEventFilter(this);
    eSymbol->installEventFilter(this);
    input->addWidget(lblEnter);
    input->addWidget(eSymbol);
    layout->addWidget(gbInputDate);

    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton(MarketViewSupport::caption("OK"), pnlQuoteRefresh);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(MarketViewSupport::caption("Cancel"), pnlQuoteRefresh);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

    InitializeColor();
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        m_colours = hub->ListenChannel(
            kx2cid::COLORUPDATE, [this](TObjectRef, TObjectRef) { InitializeColor(); }, this);
}

void TKx2QuoteRefreshFrame::InitializeColor() {
    TFrameKx2Base::InitializeColor();
    if (!pnlQuoteRefresh)
        return;
    applyBackColor(this, BackColor);
    applyBackColor(pnlQuoteRefresh, BackColor);
    applyFontColor(gbRefreshType, LabelFontColor);
    applyFontColor(gbInputDate, DataColor);
    for (QLabel* label : {lblEnter, lblPrice, lblPage})
        applyFontColor(label, LabelFontColor);
    for (QPushButton* button : {btnOK, btnCancel}) {
        applyFontColor(button, ButtonFontColor);
        applyBackColor(button, ButtonBackColor);
    }
}

void TKx2QuoteRefreshFrame::cbPriceClick() {
    if (cbPrice->isChecked())
        cbPage->setChecked(false);
}

void TKx2QuoteRefreshFrame::cbPageClick() {
    if (cbPage->isChecked())
        cbPrice->setChecked(false);
}

void TKx2QuoteRefreshFrame::eSymbolExit() {
    eSymbol->DoExit();
}

bool TKx2QuoteRefreshFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && (watched == lblPrice || watched == lblPage)) {
        QCheckBox* box = watched == lblPrice ? cbPrice : cbPage;
        box->setChecked(!box->isChecked());
        if (box == cbPrice)
            cbPriceClick();
        else
            cbPageClick();
        return true;
    }
    if (eSymbol && (watched == eSymbol->lineEdit() || watched == eSymbol)) {
        if (event->type() == QEvent::FocusOut && watched == eSymbol->lineEdit()) {
            eSymbolExit();
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (enter)
                eSymbolExit();
            if ((enter || key->key() == Qt::Key_Tab) && !eSymbol->currentText().isEmpty() &&
                btnOK->isEnabled() && btnOK->isVisible()) {
                btnOK->setFocus();
                return true;
            }
            if (enter)
                return true;
            // Only what a stock code or a page number is made of reaches the box.
            const QString text = key->text();
            if (!text.isEmpty() && text.at(0).isPrint() && !allowedInSymbol(text.at(0)))
                return true;
        }
    }
    return TFrameKx2Base::eventFilter(watched, event);
}

QString TKx2QuoteRefreshFrame::btnOKClick() {
    const QString symbol = eSymbol->currentText().trimmed();
    if (symbol.isEmpty())
        return {};
    QString line;
    if (cbPrice->isChecked())
        line = TQuoteRefreshEnquiry::GetPriceMessage(kExchange, symbol);
    else if (cbPage->isChecked())
        line = TQuoteRefreshEnquiry::GetPageMessage(kExchange, symbol);
    // The builder refuses a pasted or restored "|", which would change the command.
    if (line.isEmpty())
        return {};
    TAEExchangeEnquiry::ForConnectionMode().SendMessage(line);
    return line;
}

void TKx2QuoteRefreshFrame::btnCancelClick() {
    Close();
}

QByteArray TKx2QuoteRefreshFrame::GetLayoutData() {
    if (!cbPrice)
        return LayoutData;
    QStringList values;
    if (cbPrice->isChecked())
        values << QStringLiteral("RefreshType=1");
    else if (cbPage->isChecked())
        values << QStringLiteral("RefreshType=2");
    if (!eSymbol->currentText().isEmpty())
        values << QStringLiteral("Symbol=") + eSymbol->currentText();
    LayoutData = GetBytes(rt::joinCommaText(values));
    return LayoutData;
}

void TKx2QuoteRefreshFrame::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    if (!cbPrice)
        return;
    rt::TStringList values;
    values.SetCommaText(GetString(data));
    const QString type = values.Values(QStringLiteral("RefreshType"));
    cbPrice->setChecked(type == QLatin1String("1"));
    cbPage->setChecked(type == QLatin1String("2"));
    eSymbol->setEditText(values.Values(QStringLiteral("Symbol")));
}
