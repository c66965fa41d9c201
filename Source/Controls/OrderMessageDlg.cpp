#include "OrderMessageDlg.h"

#include "AttrObject.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "OrderActionControl.h"
#include "RecordServices.h"
#include "UserConfigMgr.h"
#include "rtDialogs.h"
#include "rtLanguageModule.h"
#include "rtSysUtils.h"
#include "zubOrder.h"

#include <cmath>

namespace {

const QString kPreference = QStringLiteral("Preference");

// The split box's proposal: the percentages of the five buttons (or the whole order when
// EditSplitQtyByPercChecked is on) over the order quantity in whole lots.
void proposeSplit(rt::DialogForm& form, const TzubOrder& order) {
    TRecordServices& services = TRecordServices::Instance();
    const TRecordServices::SymbolItem item = services.symbolOf(order.symbol);
    int lot = 0;
    form.lotSize = item.item && rt::TryStrToInt(item.item->getValue(24).trimmed(), lot) ? lot : 0;
    form.totalQty = qint64(std::floor(order.qty));
    QList<int> percentages;
    if (IsSwitchOn(services.Preference(QStringLiteral("EditSplitQtyByPercChecked")))) {
        percentages = {100, 0, 0, 0, 0};
    } else {
        TUserConfigMgr& config = TUserConfigMgr::GetInstance();
        for (int k = 1; k <= 5; ++k)
            percentages << config.GetIntValue(QStringLiteral("SplitQtyByPercBtnCaption"),
                                              QStringLiteral("Btn%1").arg(k));
    }
    form.splitRows = ComputeSplit(percentages, form.totalQty, form.lotSize);
}

}  // namespace

int OrderMessageDlg(const QString& caption, const QString& message, int kind,
                    QStringList* splitQtys, TzubOrder* order, const QString& popupKey,
                    int passwordMode, int boxColour, const QString& bigCaption) {
    auto form = std::make_shared<rt::DialogForm>();
    form->popupKey = order ? QString() : popupKey;
    form->focusKind = kind;
    form->boxColour = boxColour;
    form->bigCaption = bigCaption;
    const int mode = TKx2ApplicationProfile::GetInstance().Mode;
    form->showPassword =
        passwordMode == 1 ||
        (passwordMode != 2 && mode != 0 &&
         IsSwitchOn(TRecordServices::Instance().ClientApp(QStringLiteral("EnableTradingPwd"))));
    if (order)
        proposeSplit(*form, *order);

    rt::DialogRequest request;
    request.caption = caption.isEmpty() ? rt::moduleText(order ? QStringLiteral("Split Order Message")
                                                               : QStringLiteral("Order Message"))
                                        : caption;
    // The question and its labels are the program's texts; the order's values stay.
    request.text = rt::moduleLines(message);
    request.type = rt::mtConfirmation;
    request.buttons = rt::mbOKCancel;
    request.defaultButton = kind == 3 ? rt::mbCancel : rt::mbOK;
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    const int left = config.GetIntValue(kPreference, QStringLiteral("ConfirmPopupLeft"));
    const int top = config.GetIntValue(kPreference, QStringLiteral("ConfirmPopupTop"));
    if (left > 0 && top > 0) {
        request.x = left;
        request.y = top;
    }
    request.form = form;

    int result = rt::ShowDialog(request);
    if ((result == rt::mrOk || result == rt::mrYes) && form->showPassword) {
        // The form checks the password as it is typed; an answer that skipped it is refused.
        TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
        const QString expected = session ? session->GetPassword() : QString();
        if (form->password.isEmpty() || form->password != expected) {
            rt::MessageDlg(rt::moduleText(form->password.isEmpty()
                                              ? QStringLiteral("Please enter your password")
                                              : QStringLiteral("The password is not correct")),
                           rt::mtError, rt::mbOK);
            result = rt::mrCancel;
        }
    }
    if (result == rt::mrOk && form->noPopup && !form->popupKey.isEmpty())
        config.StoreIniValue(kPreference, form->popupKey, QStringLiteral("N"));
    if (kind == 0 && result == rt::mrOk) {
        if (order && splitQtys) {
            const QList<qint64> rows =
                form->quantities.isEmpty() ? form->splitRows : form->quantities;
            for (int k = 0; k < 5; ++k)
                *splitQtys << QString::number(rows.value(k));
        }
        result = rt::mrYes;
    }
    return result;
}

int OrderMessageDlgPwd(const QString& caption, const QString& message, int kind,
                       QStringList* splitQtys, TzubOrder* order, const QString& popupKey,
                       bool showPassword, int boxColour, const QString& bigCaption) {
    return OrderMessageDlg(caption, message, kind, splitQtys, order, popupKey, showPassword ? 1 : 2,
                           boxColour, bigCaption);
}
