#pragma once

#include "optAnalyer.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TsubItem;

namespace Ostwel {

class TDividendPlugIn;
class TEditSheet;
class TIntRatePlugIn;

// The option calculator: values a listed or typed option, or solves its implied volatility,
// keeping the underlying's price live from market data.
class ToptionFr : public QWidget {
    Q_OBJECT
public:
    explicit ToptionFr(QWidget* owner = nullptr);
    ~ToptionFr() override;

    void setOptionSymbol(const QString& symbol);
    QString optionSymbol() const { return FOptionSymbol; }
    void setUseLoanRate(bool on);
    rt::TDateTime today() const;
    void setToday(rt::TDateTime day) { FToday = day; }
    // Reads the inputs into the option; false (with the message shown) on the first bad one.
    bool setOptValues();
    int GetTypeIndex() const;
    int GetStyleIndex() const;
    int GetTargetIndex() const;
    void SetTypeIndex(int i);
    void SetStyleIndex(int i);
    void SetTargetIndex(int i);
    void setElnValue(double x);
    void setInputBoxBackColor(const QColor& colour) { FInputBackColor = colour; }
    void SetDatePickerNormalColor(const QColor& colour);
    void setWarningColor(const QColor& colour) { FWarningColor = colour; }
    void calculateClick(QObject* sender);
    void howPricedChange(QObject* sender = nullptr);
    void processOptionMessage(void* item);
    void processUndMessage(void* item);
    void NewSymbolSetup(QObject* sender = nullptr);
    void FormReset();
    void ValidInput();
    void showOption();
    void targetChange();
    void ReloadRate();
    // Fills the rate box with the broker's rate of the option's currency at its expiry;
    // a futures underlying is priced at rate 0.
    void GetRateNews();
    void setRateAddresses(const QStringList& addresses);
    void setDivAddresses(const QStringList& addresses);
    // The dividend table of the underlying, listed with every line ticked.
    void GetDivNews();
    // The check list again from the dividend columns (after an edit), every line ticked.
    void RefreshDiv();
    // The ticked dividends between today and expiry become the option's schedule; the
    // others are unticked.
    void reloadDiv();
    // The check list's lines and the first dividend after today (-1 when none).
    void getDivList(QStringList& lines, int& topIndex) const;
    void BtnDivMoreClick();
    // The editor changed the dividend columns.
    void RespOKChange();
    void expDatePickerExit();
    // Ex-date, currency, amount and mode of each dividend.
    QList<QStringList>& divColumns() { return FDivColumns; }
    TEditSheet* editSheet() const { return FEditSheet; }
    QString currency() const { return FCurrency; }
    // The text the Copy button puts on the clipboard.
    QString exportText() const;
    void BtnCopyToClipBoardClick();
    void BtnSymbolClearClick();
    void cbOptionEditFixedClick();
    // The listener the frame holds on the underlying's item (none while "Override").
    TsubItem* underlyingItem() const { return FUndItem; }
    TOption& option() { return *FOption; }

    // The calculators in existence, so a language switch reaches the open ones.
    static const QList<ToptionFr*>& liveFrames();

    // Message box of input errors; tests replace it.
    static std::function<void(const QString&)>& messageSink();

    QLineEdit* symbolEdit = nullptr;
    QLineEdit* optionEdit = nullptr;
    QCheckBox* cbOptionEditFixed = nullptr;
    QPushButton* BtnSymbolClear = nullptr;
    QPushButton* BtnCopyToClipBoard = nullptr;
    QGroupBox* gbStyle = nullptr;
    QGroupBox* gbType = nullptr;
    QGroupBox* gbTarget = nullptr;
    QRadioButton* rbEuropean = nullptr;
    QRadioButton* rbAmerican = nullptr;
    QRadioButton* rbCall = nullptr;
    QRadioButton* rbPut = nullptr;
    QRadioButton* rbValue = nullptr;
    QRadioButton* rbImpVol = nullptr;
    QPushButton* Button1 = nullptr;
    QLineEdit* strikeEdit = nullptr;
    QDateEdit* expDatePicker = nullptr;
    QLineEdit* priceEdit = nullptr;
    QComboBox* priceCombo = nullptr;
    QLineEdit* volEdit = nullptr;
    QLineEdit* valueEdit = nullptr;
    QLineEdit* deltaEdit = nullptr;
    QLineEdit* rateEdit = nullptr;
    QLineEdit* loanRateEdit = nullptr;
    QLineEdit* elnValueEdit = nullptr;
    QLabel* elnLabel = nullptr;
    QLineEdit* OptPriceOK = nullptr;
    QLineEdit* ImpVolOK = nullptr;
    QLineEdit* OptDeltaOK = nullptr;
    QLabel* StatusBar = nullptr;
    QLineEdit* exportInfo = nullptr;
    QListWidget* ChkBoxDiv = nullptr;
    QPushButton* BtnDivMore = nullptr;
    QLabel* DivLoadingOK = nullptr;
    QLabel* Debug = nullptr;
    QLineEdit* RespOK = nullptr;
    QList<QLabel*> labels;

    // Caption keys of the labels and buttons, so a language switch can re-read them.
    void retranslate(const std::function<QString(const QString&)>& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void setLamp(QLineEdit* lamp, bool ok);
    void clearResults();
    void fail(const QString& message);
    void setType(udt_callPut_type type);
    rt::TDateTime pickerDate() const;
    void setPickerDate(rt::TDateTime day);
    void removeUndListener();
    void removeRateUndListener();
    void processRateUndMessage(void* item);

    std::unique_ptr<TOption> FOption;
    QString FOptionSymbol;
    TsubItem* FOptionItem = nullptr;
    QString FUndSymbol;
    TsubItem* FUndItem = nullptr;
    // The underlying watched until its product type says whether its rate is 0.
    TsubItem* FRateUndItem = nullptr;
    QStringList FUndMap;
    QStringList FRateAddresses;
    QStringList FDivAddresses;
    std::unique_ptr<TIntRatePlugIn> FRatePlugIn;
    std::unique_ptr<TDividendPlugIn> FDivPlugIn;
    QList<QStringList> FDivColumns{{}, {}, {}, {}};
    TEditSheet* FEditSheet = nullptr;
    int m_fetchTimeoutMs = 3000;
    bool m_fetching = false;
    void setDivLoading(bool on);
    // The check list shows the lines, all ticked, with the first future one at the top.
    void showDivLines(const QStringList& lines, int top);
    void resetDivColumns();
    rt::TDateTime FToday = 0;
    double FElnValue = 0;
    bool FUseLoanRate = false;
    QString FCurrency = QStringLiteral("HKD");
    QColor FWarningColor = Qt::yellow;
    QColor FInputBackColor = Qt::white;
    QColor FDateNormalColor = Qt::white;
    bool m_calculating = false;
    QList<QPair<QWidget*, QString>> m_captions;
};

}  // namespace Ostwel
