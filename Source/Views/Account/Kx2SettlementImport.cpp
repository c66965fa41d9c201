#include "Kx2SettlementImport.h"

#include "Account.h"
#include "AccountModel.h"
#include "CurrencyProcessor.h"
#include "FennickSet.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OrderUtils.h"
#include "Kx2SettleBase.h"
#include "OrderActionControl.h"
#include "RecordCodec.h"
#include "UserConfigMgr.h"
#include "eButton.h"
#include "zubFormat.h"
#include "zubLog.h"

#include "rtClock.h"
#include "rtCodePage.h"
#include "rtDialogs.h"
#include "rtFileDialog.h"
#include "rtLanguageModule.h"
#include "rtSysUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace {

struct RegisterSettlementImport {
    RegisterSettlementImport() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKx2SettlementImport); });
    }
} registerSettlementImport;

QString siText(const char* id) {
    return rt::moduleText(QString::fromLatin1(id));
}

QString siClientApp(const char* key) {
    return TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("CLIENT APP"), QLatin1String(key));
}

bool siYes(const QString& value) {
    return value.trimmed().startsWith(u'Y', Qt::CaseInsensitive);
}

bool siNewCategoryStyle() {
    static const bool ncs = TUserConfigMgr::GetInstance().GetBooleanValue(QStringLiteral("CLIENT APP"),
                                                                          QStringLiteral("NewCategoryStyle"));
    return ncs;
}

bool siHolds(const QString& code) {
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(code);
}

// The amount as the command carries it: digits with at most one decimal point, nothing
// before or after (no sign, exponent or blank the server would read otherwise).
bool siPlainDecimal(const QString& text, double& value) {
    int digits = 0, points = 0;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && ++points == 1)
            continue;
        else
            return false;
    }
    if (digits == 0)
        return false;
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && std::isfinite(value);
}

const QString siKHeader = QStringLiteral("Status,Account Code,Market,Currency/Symbol,Action Code,Amount,Remarks,Currency");

}  // namespace

QString SettlementImportErrorText(int code) {
    static const char* const texts[] = {"Account Invalid", "Market Error",  "Currency/Symbol Error",
                                        "Action Error",    "Amount Error",  "Format Error",
                                        "Currency Error",  "NO Entitlement", "Not Sent",
                                        "Handling Error"};
    return code >= 0 && code < int(std::size(texts)) ? QLatin1String(texts[code]) : QString();
}

TSettlementImportLine CheckSettlementImportLine(const QString& line, const TSettlementImportSettings& s) {
    TSettlementImportLine result;
    const auto fail = [&](int code) {
        result.Code = code;
        result.Command.clear();
        return result;
    };
    QStringList f = line.trimmed().split(u',');
    for (QString& field : f)
        field = field.trimmed();
    if (line.contains(u'"') || f.size() < 6 || f.size() > 7)
        return fail(siFormatError);
    // Every field goes into the command; a control character (NUL, ESC) in any of them is
    // the file's fault, told as the amount's where it sits in the amount.
    if (HasControlCharacter(f.at(4)))
        return fail(siAmountError);
    for (const QString& field : f)
        if (HasControlCharacter(field))
            return fail(siFormatError);
    const QString market = f.at(1).toUpper();
    const bool cash = market == QLatin1String("CASH");
    if (!cash && market != QLatin1String("SEHK") && market != QLatin1String("SECUR"))
        return fail(siMarketError);
    result.Stock = !cash;
    QString symbol;
    if (cash) {
        double amount = 0;
        if (!siPlainDecimal(f.at(4), amount) || !(amount > 0))
            return fail(siAmountError);
    } else {
        symbol = Convertsymbol(f.at(2));
        if (symbol.isEmpty())
            return fail(siSymbolError);
        double qty = 0;
        if (!siPlainDecimal(f.at(4), qty) || f.at(4).contains(u'.') || !(qty > 0) || qty > 9e18)
            return fail(siAmountError);
    }
    const QString action = f.at(3).toUpper();
    const bool deposit = action == QLatin1String("D");
    if (!deposit && action != QLatin1String("W"))
        return fail(siActionError);
    const QString right = (cash ? QStringLiteral("C") : QStringLiteral("S")) + (deposit ? u'D' : u'W');
    if (!s.HasEntitlement || !s.HasEntitlement(right))
        return fail(siNoEntitlement);
    const bool seven = f.size() == 7;
    const QString currency = seven ? f.at(6).toUpper() : QString();
    if (seven && cash && !(s.CurrencyKnown && !currency.isEmpty() && s.CurrencyKnown(currency)))
        return fail(siCurrencyError);
    if (!s.AccountKnown || !s.AccountKnown(f.at(0)))
        return fail(siAccountInvalid);

    const QString remark = EscapeFieldText(f.at(5));
    const QString flagWord = QString::number(SettlementFlagWord(s.ConditionType));
    // Every value goes through the field builder: a separator that slipped through would
    // refuse the line (an exception the caller records) rather than add a field.
    QString command = cash ? QStringLiteral("depositcash|") : QStringLiteral("depositsecurity|");
    command.reserve(192);
    if (cash) {
        DDSAddString(command, 0, s.ST_Symbol && !currency.isEmpty() ? currency : QStringLiteral("HKD"));
        DDSAddString(command, 3, f.at(4));
        DDSAddString(command, 4, QStringLiteral("1"));
        DDSAddString(command, 10, f.at(0));
        DDSAddString(command, 11, deposit ? QStringLiteral("1") : QStringLiteral("0"));
        DDSAddString(command, 13, s.User);
        DDSAddString(command, 20, QStringLiteral("MANU"));
        DDSAddString(command, 40, flagWord);
        DDSAddString(command, 490, QStringLiteral("1"));
        DDSAddString(command, 400, QStringLiteral("S"));
        DDSAddString(command, 5, QStringLiteral("5"));
        if (seven)
            DDSAddString(command, 23, currency);
        if (!remark.isEmpty())
            DDSAddString(command, 74, QStringLiteral("P:") + remark);
        if (s.SettlementCT && s.CreditTicked) {
            DDSAddString(command, 485, QStringLiteral("SIO"));
            DDSAddString(command, 486, QStringLiteral("CT"));
        }
    } else {
        DDSAddString(command, 0, EscapeFieldText(symbol));
        DDSAddString(command, 3, QStringLiteral("0"));
        DDSAddString(command, 4, f.at(4));
        DDSAddString(command, 10, f.at(0));
        DDSAddString(command, 11, deposit ? QStringLiteral("0") : QStringLiteral("1"));
        DDSAddString(command, 13, s.User);
        DDSAddString(command, 20, QStringLiteral("MANU"));
        DDSAddString(command, 40, flagWord);
        DDSAddString(command, 490, QStringLiteral("2"));
        DDSAddString(command, 400, QStringLiteral("S"));
        DDSAddString(command, 5, QStringLiteral("5"));
        if (!remark.isEmpty())
            DDSAddString(command, 74, QStringLiteral("P:") + remark);
    }
    result.Command = command;
    return result;
}

QString SettlementErrorFileName(const QString& folder, const QDateTime& at) {
    return folder + QStringLiteral("SettlementError(") + at.toString(QStringLiteral("yyyy-M-d hhmmss")) +
           QStringLiteral(").csv");
}

// --- the view ---

TKx2SettlementImport::TKx2SettlementImport(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2SettlementImport"));
}

TKx2SettlementImport::~TKx2SettlementImport() = default;

int TKx2SettlementImport::GetFrameGroupIndex() const {
    return siNewCategoryStyle() ? 3 : 1;
}

int TKx2SettlementImport::GetFrameMenuItemIndex() const {
    return siNewCategoryStyle() ? 17 : 35;
}

QString TKx2SettlementImport::GetMenuCaption() const {
    return siText("Settlement Import");
}

bool TKx2SettlementImport::GetIsVisible() const {
    if (!siYes(siClientApp("settlementimport")) || !siHolds(QStringLiteral("SIMAKER")))
        return false;
    for (const char* code : {"CD", "CW", "SD", "SW"})
        if (siHolds(QLatin1String(code)))
            return true;
    return false;
}

void TKx2SettlementImport::readSettings() {
    m_settlementCT = siYes(siClientApp("SettlementCT"));
    m_stSymbol = siYes(siClientApp("ST_Symbol"));
    m_errorFolder = siClientApp("settlementerrpath").trimmed();
    if (!m_errorFolder.isEmpty() && !m_errorFolder.endsWith(u'/') && !m_errorFolder.endsWith(u'\\'))
        m_errorFolder += u'/';
    bool ok = false;
    m_conditionType = siClientApp("ConditionType").trimmed().toInt(&ok);
    if (!ok)
        m_conditionType = 0;
}

TFrameKx2Base* TKx2SettlementImport::Clone() {
    auto* view = new TKx2SettlementImport();
    view->readSettings();
    // A dialog of its own: it paints its background rather than show what lies behind it.
    view->setAutoFillBackground(true);
    view->resize(250, 120);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    view->cbCreditTransfer = new Fennick::TColorCheckBox(view);
    view->cbCreditTransfer->setObjectName(QStringLiteral("cbCreditTransfer"));
    view->cbCreditTransfer->setText(siText("Credit Transfer"));
    view->cbCreditTransfer->setChecked(false);
    view->cbCreditTransfer->setGeometry(24, 24, 200, 20);
    view->cbCreditTransfer->setVisible(view->m_settlementCT);
    view->btnImport = new Fennick::TeButton(view);
    view->btnImport->setObjectName(QStringLiteral("btnImport"));
    view->btnImport->setText(siText("Settlement Import"));
    view->btnImport->setFixedHeight(60);
    QFont font = view->btnImport->font();
    font.setPointSize(18);
    font.setBold(true);
    view->btnImport->setFont(font);
    if (view->m_settlementCT) {
        layout->addStretch();
        layout->addWidget(view->btnImport);
    } else {
        view->btnImport->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        view->btnImport->setMinimumHeight(60);
        view->btnImport->setMaximumHeight(QWIDGETSIZE_MAX);
        layout->addWidget(view->btnImport);
    }
    connect(view->btnImport, &QPushButton::clicked, view, [view] { view->ImportFile(); });
    view->InitializeColor();
    // The scheme's ground, as the settlement tickets take it; the check box paints its own
    // ground and caption, which would stand light on light under a dark scheme.
    applyBackColor(view, view->BackColor);
    view->cbCreditTransfer->SetColor(view->BackColor);
    view->cbCreditTransfer->SetFontColor(view->LabelFontColor);
    view->InitializeFont();
    return view;
}

TSettlementImportSettings TKx2SettlementImport::Settings() const {
    TSettlementImportSettings s;
    s.SettlementCT = m_settlementCT;
    s.CreditTicked = cbCreditTransfer && cbCreditTransfer->isChecked();
    s.ST_Symbol = m_stSymbol;
    s.ConditionType = m_conditionType;
    if (const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance())
        s.User = session->GetLoginID();
    s.HasEntitlement = siHolds;
    s.AccountKnown = [](const QString& account) {
        const TAccountModel* model = TAccountModel::GetInstance();
        return model && model->GetAccount(account) != nullptr;
    };
    s.CurrencyKnown = [](const QString& code) {
        return TCurrencyProcessor::HasInstance() && TCurrencyProcessor::GetInstance().HasCurrency(code);
    };
    return s;
}

void TKx2SettlementImport::ImportFile() {
    rt::MessageDlg(siText("Please confirm the related files are not in use before import"), rt::mtWarning, rt::mbOK);
    rt::OpenDialogRequest request;
    request.parent = this;
    request.defaultExt = QStringLiteral(".csv");
    request.filter = QStringLiteral("CSV File(*.csv)|*.csv");
    const QString path = rt::PromptOpenFile(request);
    if (path.isEmpty())
        return;
    if (!QFileInfo::exists(path)) {
        rt::MessageDlg(siText("Import file not found!"), rt::mtWarning, rt::mbOK);
        return;
    }
    ImportPath(path);
}

void TKx2SettlementImport::ImportPath(const QString& path) {
    const QString folder = m_errorFolder.isEmpty() ? QFileInfo(path).absolutePath() + u'/' : m_errorFolder;
    m_errorPath = SettlementErrorFileName(folder, rt::Clock::now());
    QDir().mkpath(folder);
    // The settings and rights hold for the whole import: read once, not once a line.
    m_importSettings = std::make_unique<TSettlementImportSettings>(Settings());
    try {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            throw std::runtime_error(QStringLiteral("cannot open %1").arg(path).toStdString());
        in.readLine();  // the header
        WriteErrorLine(siKHeader);
        while (!in.atEnd()) {
            QByteArray bytes = in.readLine();
            while (bytes.endsWith('\n') || bytes.endsWith('\r'))
                bytes.chop(1);
            const QString line = rt::ansiToString(bytes).trimmed();
            if (line.isEmpty())
                continue;
            try {
                if (line.contains(u'"'))
                    WriteErrorLine(line, siFormatError);
                else
                    ImportLine(line);
            } catch (const std::exception&) {
                // A line whose handling failed is recorded, not dropped.
                WriteErrorLine(line, siHandlingError);
            }
        }
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Error while handling import Stock Settlement: ") + QString::fromUtf8(e.what()),
                  zubLogError);
    }
    if (m_errorFile)
        m_errorFile->close();
    m_errorFile.reset();
    m_importSettings.reset();
}

void TKx2SettlementImport::ImportLine(const QString& line) {
    const TSettlementImportLine checked =
        CheckSettlementImportLine(line, m_importSettings ? *m_importSettings : Settings());
    if (checked.Code >= 0) {
        WriteErrorLine(line.trimmed(), checked.Code);
        return;
    }
    TOrderActionControl* service = TOrderActionControl::GetInstance();
    // A command the service does not take (no link, no service) is written down with the
    // refused lines, so the file still accounts for every instruction.
    if (!service || !service->SendStockSettlementInstruction(this, checked.Command, true, false))
        WriteErrorLine(line.trimmed(), siNotSent);
}

void TKx2SettlementImport::WriteErrorLine(const QString& line, int code) {
    if (!m_errorFile) {
        m_errorFile = std::make_unique<QFile>(m_errorPath);
        if (!m_errorFile->open(QIODevice::WriteOnly | QIODevice::Append))
            throw std::runtime_error(QStringLiteral("cannot write %1").arg(m_errorPath).toStdString());
    }
    const QString out = code < 0 ? line : SettlementImportErrorText(code) + u',' + line;
    m_errorFile->write(rt::stringToAnsi(out) + "\r\n");
}
