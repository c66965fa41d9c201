/*
 * Edits five reference fields of an order and hands them on as two semicolon-separated strings,
 * one for display and one for storage. A settings file supplies the field labels and the attribute
 * key under which an order's stored value is found. ChangeOrderRef copies the order and ResetValue
 * spreads its stored value over the widgets; btnOKClick reads the widgets back, writes both
 * strings to the copy and passes it to OnOrderRefChange. The dialog registers its own factory with
 * the order entry control, so callers reach it through that hook.
 */
#include "CustomInfoReference.h"

#include "FennickSet.h"
#include "KX2Dialogs.h"
#include "Kx2OrderEntryControl.h"
#include "RecordServices.h"
#include "UserConfigMgr.h"
#include "rtColor.h"
#include "rtFolders.h"
#include "rtIniFile.h"
#include "rtLanguageModule.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "zubOrder.h"

#include <QDir>
#include <QLineEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using Fennick::TColorCombobox;
using Fennick::TColorEdit;

namespace {

// The order matters: the list positions are the combo box indexes, and btnOKClick tests for 0 (no
// flag) and 1 ("Y") by number.
const QStringList& flagValues() {
    static const QStringList values{QStringLiteral("NULL"), QStringLiteral("Y")};
    return values;
}

// The positions are the combo box indexes here too. btnOKClick stores index 0 as "C" and index 1
// as "H", so a reordered list would change the stored meaning.
const QStringList& capacityValues() {
    static const QStringList values{QStringLiteral("agent"), QStringLiteral("principal")};
    return values;
}

const char* const kDefaultLabels[5] = {"Local Code", "Reference 2", "Reference 3", "Reference 4",
                                       "Reference 5"};

// An empty result means no file is configured, and LoadCustomSetting then yields nothing, leaving
// the default labels and an empty key.
QString settingsFile() {
    const QString name =
        TRecordServices::Instance().ClientApp(QStringLiteral("CUSTOMINFOINI")).trimmed();
    return name.isEmpty() ? QString() : TCustomInfoReference::GetProfilePath(name);
}

}  // namespace

TCustomInfoReference::TCustomInfoReference(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TCustomInfoReference"));
    setWindowTitle(QStringLiteral("Custom Information"));
    resize(282, 177);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int i = 0; i < 5; ++i) {
        lblReference[i] = new QLabel(QLatin1String(kDefaultLabels[i]), this);
        lblReference[i]->setObjectName(QStringLiteral("lblReference%1").arg(i + 1));
        grid->addWidget(lblReference[i], i, 0);
    }
    edtReference1 = new TColorEdit(this);
    edtReference1->setObjectName(QStringLiteral("edtReference1"));
    edtReference2 = new TColorEdit(this);
    edtReference2->setObjectName(QStringLiteral("edtReference2"));
    cmbReference3 = new TColorCombobox(this);
    cmbReference3->setObjectName(QStringLiteral("cmbReference3"));
    // The choices show in the user's language; what is kept and sent is the English value of
    // the chosen place.
    for (const QString& flag : flagValues())
        cmbReference3->addItem(flag == QLatin1String("NULL")
                                   ? rt::moduleTextOf(QStringLiteral("Reference flag NULL"), flag)
                                   : flag);
    cmbReference4 = new TColorCombobox(this);
    cmbReference4->setObjectName(QStringLiteral("cmbReference4"));
    for (const QString& capacity : capacityValues())
        cmbReference4->addItem(rt::moduleText(capacity));
    edtQty = new QLineEdit(this);
    edtQty->setObjectName(QStringLiteral("edtQty"));
    grid->addWidget(edtReference1, 0, 1);
    grid->addWidget(edtReference2, 1, 1);
    grid->addWidget(cmbReference3, 2, 1);
    grid->addWidget(cmbReference4, 3, 1);
    grid->addWidget(edtQty, 4, 1);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    // This has to come last, because Initializeframe writes to the labels, edits and combo boxes
    // made above.
    FormCreate();
}

TCustomInfoReference::~TCustomInfoReference() = default;

void TCustomInfoReference::FormCreate() {
    CustomInfoText.clear();
    CustomInfoValue.clear();
    CustomKey.clear();
    Initializeframe();
    updateColor();
}

// The setting names a file, never a path: a bare name beside the program, else in the
// user's own folder. The folder the program happened to start in is not asked, so a file
// planted there cannot change what the order carries.
QString TCustomInfoReference::GetProfilePath(const QString& fileName) {
    const QString name = rt::ExtractFileName(fileName.trimmed());
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    const QString beside = QDir(rt::programFolder()).filePath(name);
    if (QFileInfo::exists(beside))
        return beside;
    // The path in the user's folder is returned without checking that the file exists;
    // LoadCustomSetting makes that check before reading.
    const QString user = TUserConfigMgr::GetInstance().GetUserDocumentPath();
    if (!user.isEmpty())
        return QDir(user).filePath(name);
    return beside;
}

QString TCustomInfoReference::LoadCustomSetting(const QString& section) const {
    const QString file = settingsFile();
    if (file.isEmpty() || !QFileInfo::exists(file))
        return QString();
    rt::TMemIniFile ini(file);
    QStringList values;
    // Everything after the first "=" is the value, so a line "A=B=C" gives "B=C".
    for (const QString& line : ini.ReadSectionValues(section))
        values << line.section(u'=', 1);
    // Joining as comma text quotes a value that itself holds commas, so the caller's first split
    // returns whole values and a second split can take one of them apart.
    return rt::joinCommaText(values);
}

void TCustomInfoReference::Initializeframe() {
    edtQty->setStyleSheet(QStringLiteral("background-color: white;"));
    m_order = std::make_unique<TzubOrder>();
    OrderLoaded = false;
    CustomInfoText = QStringLiteral("N/A;N/A;N/A;agent;0");
    CustomInfoValue = QStringLiteral(";;;;");
    const QStringList keys = rt::splitCommaText(LoadCustomSetting(QStringLiteral("CUSTOMKEY")));
    // When the section has several values, the last one becomes the key.
    if (!keys.isEmpty())
        CustomKey = keys.last();
    const QStringList fields = rt::splitCommaText(LoadCustomSetting(QStringLiteral("CUSTOMFIELD")));
    // Both boxes start with nothing chosen and move to their first entry only if the settings list
    // at least one field. With no choice made, btnOKClick writes empty text for these two parts.
    cmbReference3->setCurrentIndex(-1);
    cmbReference4->setCurrentIndex(-1);
    for (int i = 0; i < fields.size(); ++i) {
        // Each value is a comma text of its own, whose first item is the label. Values beyond the
        // fifth have no label to fill and are skipped.
        const QStringList items = rt::splitCommaText(fields.at(i));
        if (!items.isEmpty() && i < 5)
            lblReference[i]->setText(items.first());
        cmbReference3->setCurrentIndex(0);
        cmbReference4->setCurrentIndex(0);
    }
}

namespace {

// The order dialog controller opens this dialog for the custom-information actions.
const bool customInfoBound = [] {
    // This runs during static initialisation, before main, so the hook is set without any explicit
    // call.
    TKx2OrderEntryControl::GetInstance().OnMakeCustomInfoForm =
        [](TzubOrder* order, TKx2OrderEntryControl::TOrderAction confirm, bool autoFill) {
            // The dialog is made without a parent, so whoever calls the hook has to see to its
            // deletion. The order must not be null, as it is dereferenced at once.
            auto* form = new TCustomInfoReference;
            form->ChangeOrderRef(*order);
            form->OnOrderRefChange = [confirm](QObject* sender, TzubOrder* copy) {
                if (confirm)
                    confirm(sender, copy);
            };
            // The automatic values go in after ChangeOrderRef, because ResetValue would otherwise
            // overwrite them with the order's stored fields.
            if (autoFill) {
                form->edtReference2->setText(order->zubOrderNo);
                form->edtQty->setText(rt::FloatToStr(order->qty));
            }
            return static_cast<QDialog*>(form);
        };
    return true;
}();

}  // namespace

void TCustomInfoReference::ChangeOrderRef(const TzubOrder& order) {
    OrderLoaded = true;
    m_order = std::make_unique<TzubOrder>();
    // The dialog works on its own copy; the caller's order stays unchanged, and edits reach the
    // outside through OnOrderRefChange.
    m_order->assign(order);
    ResetValue(CustomKey.isEmpty() ? QString() : order.ExtraAttr(CustomKey));
}

void TCustomInfoReference::ResetValue(const QString& value) {
    CustomInfoValue = value;
    // An empty value returns early and leaves the widgets as they are, though CustomInfoValue has
    // already been emptied.
    if (value.isEmpty())
        return;
    // The fields are separated by ";" and nothing else, so a blank inside a field stays in
    // it.
    const QStringList items = value.split(u';');
    // Shorter values are accepted: each part is applied only if present. For "A1;;Y;H;500" the
    // edits get "A1" and an empty text, the flag goes to index 1, the capacity to index 1 and the
    // quantity to 500.
    if (items.size() > 0)
        edtReference1->setText(items.at(0));
    if (items.size() > 1)
        edtReference2->setText(items.at(1));
    if (items.size() > 2) {
        // An empty flag is the stored form of "NULL", so it selects index 0, as does an unknown
        // flag.
        const QString flag = items.at(2).isEmpty() ? QStringLiteral("NULL") : items.at(2);
        const int at = int(flagValues().indexOf(flag));
        cmbReference3->setCurrentIndex(at >= 0 ? at : 0);
    }
    if (items.size() > 3) {
        // Both the stored letters and the full words are understood; anything else falls back to
        // index 0, "agent".
        QString capacity = items.at(3);
        if (capacity == QLatin1String("C"))
            capacity = QStringLiteral("agent");
        else if (capacity == QLatin1String("H"))
            capacity = QStringLiteral("principal");
        const int at = int(capacityValues().indexOf(capacity));
        cmbReference4->setCurrentIndex(at >= 0 ? at : 0);
    }
    if (items.size() > 4)
        edtQty->setText(items.at(4));
}

void TCustomInfoReference::btnOKClick() {
    const QString field1 = edtReference1->text();
    const QString field2 = edtReference2->text();
    // A ";" inside a field would shift the later parts when ResetValue splits the string again. On
    // refusal the dialog stays open and nothing has been changed yet.
    for (const QString& field : {field1, field2})
        if (field.contains(u';') || field.contains(u'|')) {
            KX2ShowMessage(QStringLiteral("A reference may not contain \";\" or \"|\"."));
            return;
        }
    bool number = false;
    // Commas are removed first, so "1,000" is read as 1000. Text that does not parse as an
    // integer, including an empty box, is written as 0.
    const qint64 qty = edtQty->text().trimmed().remove(u',').toLongLong(&number);
    const QString qtyText = QString::number(number ? qty : 0);
    QString shown3, stored3;
    if (cmbReference3->currentIndex() == 1) {
        shown3 = stored3 = QStringLiteral("Y");
    } else if (cmbReference3->currentIndex() == 0) {
        shown3 = QStringLiteral("N/A");
    }
    const int capacity = cmbReference4->currentIndex();
    const QString stored4 = capacity == 0   ? QStringLiteral("C")
                            : capacity == 1 ? QStringLiteral("H")
                                            : QString();
    const QString shown4 = capacity >= 0 && capacity < capacityValues().size()
                               ? capacityValues().at(capacity)
                               : QString();
    const auto orNA = [](const QString& text) {
        return text.isEmpty() ? QStringLiteral("N/A") : text;
    };
    // For "A1", an empty second field, no flag, agent and 1,000, the display text is
    // "A1;N/A;N/A;agent;1000" and the stored value is "A1;;;C;1000". Both always have five parts,
    // so the positions stay fixed for ResetValue.
    CustomInfoText = QStringList{orNA(field1), orNA(field2), shown3, shown4, qtyText}.join(u';');
    CustomInfoValue = QStringList{field1, field2, stored3, stored4, qtyText}.join(u';');
    if (OrderLoaded) {
        // A reference name the order already carries is kept; the configured key only fills an
        // empty one.
        if (m_order->sysRefName.isEmpty())
            m_order->sysRefName = CustomKey;
        m_order->userRef = CustomInfoText;
        m_order->sysRefValue = CustomInfoValue;
        // The handler receives a pointer to the copy owned by this dialog. It is valid until the
        // dialog is destroyed or ChangeOrderRef replaces the copy, so a handler that needs the
        // order longer must copy it.
        if (OnOrderRefChange)
            OnOrderRefChange(btnOK, m_order.get());
    }
    done(QDialog::Accepted);
}

void TCustomInfoReference::btnCancelClick() {
    CustomInfoText.clear();
    // The widgets go back to blank references, first choices and quantity 0, and CustomInfoValue
    // holds this text afterwards. The order copy is not touched and OnOrderRefChange is not
    // called.
    ResetValue(QStringLiteral(";;;C;0"));
    done(QDialog::Rejected);
}

void TCustomInfoReference::updateColor() {
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    // Without a scheme name there is no section to read colours from, so the widgets keep their
    // current look.
    if (scheme.isEmpty())
        return;
    const auto c = [&](const char* key) {
        return rt::toQColor(store.GetColorValue(scheme, QLatin1String(key))).name();
    };
    setStyleSheet(QStringLiteral("QDialog { background-color: %1; }"
                                 "QPushButton { background-color: %2; color: %3; }"
                                 "QLineEdit, QComboBox { color: %4; background-color: %5;"
                                 " border: 1px solid %6; }"
                                 "QLabel { color: %7; }")
                      .arg(c("BackColor"), c("ButtonBackColor"), c("ButtonFontColor"),
                           c("DataColor"), c("NormalInputBackColor"), c("coBorderColor"),
                           c("LabelFontColor")));
}
