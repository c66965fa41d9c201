#include "Kx2CabrosyulatorView.h"

#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "MarketViewSupport.h"
#include "UserConfigMgr.h"
#include "optionFr.h"
#include "rtColor.h"
#include "rtDateUtils.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"
#include "zubOrder.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

struct RegisterCabrosyulator {
    RegisterCabrosyulator() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2CabrosyulatorFrm); });
    }
} registerCabrosyulator;

}  // namespace

TKx2CabrosyulatorFrm::TKx2CabrosyulatorFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2CabrosyulatorFrm"));
}

TKx2CabrosyulatorFrm::~TKx2CabrosyulatorFrm() {
    m_handles.clear();
    delete FOptionFrame;
}

int TKx2CabrosyulatorFrm::GetFrameCategory() const { return MarketViewSupport::styled(13, 4); }
int TKx2CabrosyulatorFrm::GetFrameGroupIndex() const { return MarketViewSupport::styled(1, 2); }
int TKx2CabrosyulatorFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::styled(1, 18);
}
QString TKx2CabrosyulatorFrm::GetMenuCaption() const {
    return MarketViewSupport::caption("Options Calculator");
}

TFrameKx2Base* TKx2CabrosyulatorFrm::Clone() {
    auto* view = new TKx2CabrosyulatorFrm();
    view->pnlCabrosyulator = new QWidget(view);
    view->pnlCabrosyulator->setObjectName(QStringLiteral("pnlCabrosyulator"));
    auto* outer = new QVBoxLayout(view);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(view->pnlCabrosyulator);
    view->FOptionFrame = new Ostwel::ToptionFr();
    view->FOptionFrame->setParent(view->pnlCabrosyulator);
    auto* inner = new QVBoxLayout(view->pnlCabrosyulator);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(view->FOptionFrame);
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        view->m_handles.push_back(hub->ListenChannel(
            kx2cid::FONTUPDATE, [](TObjectRef, TObjectRef) {}, view));
        view->m_handles.push_back(hub->ListenChannel(
            kx2cid::COLORUPDATE, [view](TObjectRef, TObjectRef) { view->InitializeColor(); },
            view));
        view->m_handles.push_back(hub->ListenChannel(
            kx2cid::COPYORDER,
            [view](TObjectRef e, TObjectRef) {
                if (TzubOrder* order = e.as<TzubOrder>())
                    view->CopyOrder(order);
            },
            view));
    }
    view->ApplyDateOverride();
    view->InitializeColor();
    return view;
}

void TKx2CabrosyulatorFrm::ApplyDateOverride() {
    const QString value = TKx2ApplicationProfile::GetInstance()
                              .getValue(QStringLiteral("MarketMon"), QStringLiteral("systemdate"))
                              .trimmed();
    if (value.isEmpty() || !FOptionFrame)
        return;
    rt::TDateTime day = 0;
    if (rt::TryStrToDate(value, day, QStringLiteral("yyyy/mm/dd"),
                         FOptionFrame->option().dateSettings()))
        FOptionFrame->setToday(day);
    else
        zubLogMsg(QStringLiteral("Transfer Error:'%1' is not a valid date").arg(value),
                  zubLogError);
}

void TKx2CabrosyulatorFrm::InitializeColor() {
    TFrameKx2Base::InitializeColor();
    if (!FOptionFrame)
        return;
    applyBackColor(this, BackColor);
    applyBackColor(pnlCabrosyulator, BackColor);
    applyBackColor(FOptionFrame, BackColor);
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    const QString scheme = config.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    const QString warning = config.GetStrValue(scheme, QStringLiteral("CabrosyulatorWarningColor"));
    FOptionFrame->setWarningColor(
        warning.trimmed().isEmpty()
            ? QColor(Qt::yellow)
            : rt::toQColor(config.GetColorValue(scheme, QStringLiteral("CabrosyulatorWarningColor"))));
    for (QLabel* label : FOptionFrame->labels)
        applyFontColor(label, LabelFontColor);
    // The groups' captions and their choices are labels too: in the frame's own palette they
    // stay black on a dark scheme's ground.
    for (QGroupBox* group : FOptionFrame->findChildren<QGroupBox*>())
        applyFontColor(group, LabelFontColor);
    FOptionFrame->setInputBoxBackColor(rt::toQColor(NormalInputBackColor));
    FOptionFrame->SetDatePickerNormalColor(
        scheme.compare(QLatin1String("BlackStyleColor"), Qt::CaseInsensitive) == 0
            ? QColor(0x80, 0x80, 0x80)
            : rt::toQColor(NormalInputBackColor));
}

void TKx2CabrosyulatorFrm::CopyOrder(TzubOrder* order) {
    TsubMgr* mgr = TsubMgr::last();
    if (!order || !FOptionFrame || !mgr)
        return;
    const QString symbol = order->RSymbol().trimmed();
    TsubItem* item = mgr->symbolOf(symbol, true);
    if (!item || item->getValue(22).trimmed() != QLatin1String("3"))
        return;
    Ostwel::ToptionFr* f = FOptionFrame;
    if (!f->optionEdit->isEnabled() && symbol != f->optionSymbol())
        return;
    const int source = f->priceCombo->currentIndex();
    f->optionEdit->setText(symbol);
    f->setOptionSymbol(symbol);
    f->priceCombo->setCurrentIndex(source);
    if (f->valueEdit->isEnabled())
        f->valueEdit->setText(rt::FloatToStr(order->RPrice()));
    f->howPricedChange();
}

QByteArray TKx2CabrosyulatorFrm::GetLayoutData() {
    if (!FOptionFrame)
        return {};
    rt::TStringList list;
    if (FOptionFrame->cbOptionEditFixed->isChecked()) {
        list.Add(QStringLiteral("OptionSymbol=") + FOptionFrame->optionSymbol());
        list.Add(QStringLiteral("FixOption=y"));
    }
    list.Add(QStringLiteral("TargetIndex=") + QString::number(FOptionFrame->GetTargetIndex()));
    list.Add(QStringLiteral("PriceType=") + FOptionFrame->priceCombo->currentText());
    const QString text = list.CommaText();
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

void TKx2CabrosyulatorFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    if (!FOptionFrame || data.size() < 2)
        return;
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData()),
                                            data.size() / 2);
    rt::TStringList list;
    list.SetCommaText(text);
    if (list.Count() == 0)
        return;
    Ostwel::ToptionFr* f = FOptionFrame;
    const QString symbol = list.Values(QStringLiteral("OptionSymbol")).trimmed();
    if (!symbol.isEmpty()) {
        f->optionEdit->setText(symbol);
        f->setOptionSymbol(symbol);
    }
    if (list.Values(QStringLiteral("FixOption")).trimmed().compare(QLatin1String("Y"),
                                                                    Qt::CaseInsensitive) == 0)
        f->cbOptionEditFixed->setChecked(true);
    int target = 0;
    if (rt::TryStrToInt(list.Values(QStringLiteral("TargetIndex")).trimmed(), target))
        f->SetTargetIndex(target);
    const int at = f->priceCombo->findText(list.Values(QStringLiteral("PriceType")).trimmed());
    if (at >= 0)
        f->priceCombo->setCurrentIndex(at);
    f->howPricedChange();
}

void TKx2CabrosyulatorFrm::SetupParam(const QStringList& params) {
    if (!FOptionFrame)
        return;
    rt::TStringList pairs;
    pairs.SetCommaText(params.value(0));
    Ostwel::ToptionFr* f = FOptionFrame;
    const QString symbol = pairs.Values(QStringLiteral("Symbol")).trimmed();
    if (!symbol.isEmpty()) {
        f->optionEdit->setText(symbol);
        f->setOptionSymbol(symbol);
    }
    const QString value = pairs.Values(QStringLiteral("Value")).trimmed();
    f->valueEdit->setText(value);
    if (!value.isEmpty())
        f->SetTargetIndex(1);
    f->priceCombo->setCurrentIndex(3);
    f->howPricedChange();
}
