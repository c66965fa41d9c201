/*
 * Gives the records a single access point to their surroundings, with neutral answers while
 * nothing is installed. Instance returns the installed object or else the static base object, so
 * callers need no null test. Language, DefaultPrecision and CalcQueueQtyByUI read through the
 * virtual Preference and ClientApp, so overriding those two is enough to change their results.
 */
#include "RecordServices.h"

#include "ResourceMan.h"
#include "UserConfigMgr.h"

#include "rtSysUtils.h"

namespace {
TRecordServices g_base;
// Not owned, so an installed object must be taken out with SetInstance(nullptr) before it is
// destroyed; Instance would otherwise return a dead reference.
TRecordServices* g_services = nullptr;
}  // namespace

TRecordServices& TRecordServices::Instance() {
    return g_services ? *g_services : g_base;
}

void TRecordServices::SetInstance(TRecordServices* services) {
    g_services = services;
}

QString TRecordServices::Preference(const QString&) const {
    return {};
}
QString TRecordServices::ClientApp(const QString&) const {
    return {};
}

int TRecordServices::Language() const {
    return rt::StrToIntDef(Preference("Language"), 1);
}

bool TRecordServices::CalcQueueQtyByUI() const {
    static const QString key = QStringLiteral("CalcORDQueQtyByUI");
    // An empty setting counts as on, so the base object, whose ClientApp is empty, answers true.
    return IsSwitchNotOff(ClientApp(key));
}

int TRecordServices::DefaultPrecision() const {
    return BoundedPrecision(rt::StrToIntDef(ClientApp("defaultprecision"), 6));
}

QString TRecordServices::StatusString(const QString&, const QString&, int) const {
    return {};
}
QString TRecordServices::ResourceString(const QString& key, int language) const {
    return TResourceMan::GetInstance().GetResourceString(key, language);
}
QString TRecordServices::BookTypeText(const QString&, int) const {
    return {};
}
QString TRecordServices::CurrencyText(const QString&, int) const {
    return {};
}

QString TRecordServices::DisplayFormat(const QString&, double value, int decimals,
                                       bool blankZero) const {
    // Tests the unrounded value: 0.001 with two decimals is not blanked but goes on to the mask.
    if (blankZero && value == 0)
        return {};
    // Three decimals give the mask "0.###", which writes 1.5 without trailing zeros; zero or
    // negative decimals leave "0".
    QString mask = QStringLiteral("0");
    if (decimals > 0)
        mask += QLatin1Char('.') + QString(decimals, QLatin1Char('#'));
    return rt::FormatFloat(mask, value);
}

bool TRecordServices::HasSubscriptionManager() const {
    return false;
}
TRecordServices::SymbolItem TRecordServices::SymbolOfStatic(const QString&) {
    return {};
}
TRecordServices::SymbolItem TRecordServices::symbolOf(const QString&) {
    return {};
}
// The listener is dropped, not kept for an object installed later.
void TRecordServices::AddOnData(const QString&, const void*, std::function<void()>) {}
void TRecordServices::DeleteOnData(const QString&, const void*) {}

bool TRecordServices::HasPositionList(const QString&) const {
    return false;
}
bool TRecordServices::Position(const QString&, const QString&, PositionFigures&) const {
    // Leaves the figures untouched, so a caller may use them only after a true result.
    return false;
}
bool TRecordServices::PositionByConvertSym(const QString&, const QString&, PositionFigures&) const {
    return false;
}
bool TRecordServices::GetAutoConvertSym(const QString&) const {
    return false;
}
bool TRecordServices::SendNewOrder(TzubOrder*) {
    return false;
}

bool TRecordServices::HasPosMarginMethodMaster() const {
    return false;
}
bool TRecordServices::IsPosGross(const QString&, const QString&) const {
    return false;
}

bool TRecordServices::GetNextPrice(const QString&, int, double, double&) const {
    return false;
}

void TRecordServices::SetGlobalSelection(int, const QString&) {}
void TRecordServices::AddOnSelect(const void*, SelectCallback) {}
void TRecordServices::DeleteOnSelect(const void*) {}

void TRecordServices::RejectOrder(TzubOrder*, bool) {}
void TRecordServices::ChangeOrdSysRef(TzubOrder*) {}
void TRecordServices::ChangeOrdSysRefNInstructEx(TzubOrder*) {}
void TRecordServices::ChangeOrdUserRef(TzubOrder*) {}
void TRecordServices::ActivateOrderNoConfirm(TzubOrder*) {}
TexchOrder* TRecordServices::ManualTradeExchOrder(const QString&) const {
    return nullptr;
}

bool IsSwitchOn(const QString& value) {
    // Emptiness is tested first because value[0] needs a character. Only that character counts:
    // "yes" is on, "1" is off.
    return !value.isEmpty() && (value[0] == QLatin1Char('Y') || value[0] == QLatin1Char('y'));
}

bool IsSwitchNotOff(const QString& value) {
    // Differs from IsSwitchOn for empty and unknown texts: both are on here.
    return value.isEmpty() || (value[0] != QLatin1Char('N') && value[0] != QLatin1Char('n'));
}
