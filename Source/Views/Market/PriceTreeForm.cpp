#include "PriceTreeForm.h"

#include "FennickSet.h"
#include "Kx2EventMgr.h"
#include "MarketViewSupport.h"
#include "PriceTreeFrame.h"
#include "UserConfigMgr.h"
#include "rtDialogs.h"
#include "rtStringList.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

void paintBack(QWidget* widget, rt::TColor colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, rt::toQColor(colour));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

}  // namespace

TPriceTree::TPriceTree(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("PriceTree"));
    setWindowTitle(QStringLiteral("PriceTree"));
    resize(221, 320);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    TreePanel = new QWidget(this);
    TreePanel->setObjectName(QStringLiteral("TreePanel"));
    auto* treeLayout = new QVBoxLayout(TreePanel);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    m_tree = new TPriceTreeFrm(TreePanel);
    treeLayout->addWidget(m_tree);
    layout->addWidget(TreePanel, 1);

    buttonPanel = new QWidget(this);
    buttonPanel->setObjectName(QStringLiteral("buttonPanel"));
    buttonPanel->setFixedHeight(48);
    auto* buttons = new QHBoxLayout(buttonPanel);
    buttons->addStretch(1);
    btnOK = new Fennick::TColorButton(buttonPanel);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setText(QStringLiteral("OK"));
    btnCancel = new Fennick::TColorButton(buttonPanel);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setText(QStringLiteral("Cancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addWidget(buttonPanel);
    for (Fennick::TColorButton* button : {btnOK, btnCancel})
        MarketViewSupport::fitButtonToCaption(button);
    connect(btnOK, &QAbstractButton::clicked, this, &TPriceTree::btnOKClick);
    connect(btnCancel, &QAbstractButton::clicked, this, &TPriceTree::btnCancelClick);

    m_tree->OnNodeDblClick = [this](TPriceTreeNode* node) { HandleDbClickPrcTree(node); };
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    QString exchanges =
        config.GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("ExchangeList"));
    if (exchanges.isEmpty()) {
        if (config.ExchangeList && config.ExchangeList->Count() > 0)
            exchanges = config.ExchangeList->CommaText();
        // The list may arrive after the window opened.
        m_exchangeHandle = TKx2EventMgr::GetInstance()->ListenChannel(
            kx2cid::EXCHANGELISTUPDATE,
            [this](TObjectRef event, TObjectRef) { UpdateExchList(event); }, TObjectRef(this));
    }
    m_tree->SetExchangeList(exchanges);
    updateColor();
}

TPriceTree::~TPriceTree() = default;

void TPriceTree::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TPriceTree::FormShow() {
    if (QWidget* owner = parentWidget())
        move(owner->window()->geometry().center() - rect().center());
    m_tree->SelectFirstExchange();
}

void TPriceTree::UpdateExchList(TObjectRef event) {
    if (auto* list = event.as<rt::TStringList>()) {
        if (list->Count() > 0)
            m_tree->SetExchangeList(list->CommaText());
    } else if (auto* plain = event.as<QStringList>()) {
        if (!plain->isEmpty())
            m_tree->SetExchangeList(rt::joinCommaText(*plain));
    }
}

void TPriceTree::HandleDbClickPrcTree(TPriceTreeNode* node) {
    // Groups, categories and placeholders carry children or data; only a contract is picked.
    if (!node || node->HasChildren() || !node->Data.isEmpty())
        return;
    if (OnSelectSymbol)
        OnSelectSymbol(node->Text);
    done(rt::mrOk);
}

void TPriceTree::btnOKClick() {
    TPriceTreeNode* node = m_tree->Selected();
    if (!node || node->HasChildren())
        return;
    if (OnSelectSymbol)
        OnSelectSymbol(node->Text);
    done(rt::mrOk);
}

void TPriceTree::btnCancelClick() {
    done(rt::mrCancel);
}

void TPriceTree::updateColor() {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    const QString scheme =
        config.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    if (scheme.isEmpty())
        return;
    const rt::TColor back = config.GetColorValue(scheme, QStringLiteral("BackColor"));
    for (QWidget* widget : {static_cast<QWidget*>(this), TreePanel, buttonPanel})
        paintBack(widget, back);
    for (Fennick::TColorButton* button : {btnOK, btnCancel}) {
        button->SetFontColor(config.GetColorValue(scheme, QStringLiteral("ButtonFontColor")));
        button->SetBGColor(config.GetColorValue(scheme, QStringLiteral("ButtonBackColor")));
    }
}
