/*
 * Holds free functions with no state of their own: lookups of texts, settings and entitlements,
 * message boxes, a random row order, and the saving and deleting of named CSV files. The combo
 * box's list acts as the index of the files: SaveNamed lists a new name and then calls back to
 * write it, while DeleteOrderFile unlists a name only once its file is gone. Paths are joined as
 * folder + name + ".csv", so the folder passed in must already end with a separator.
 */
#include "ManyOrderEntry.h"

#include "KX2Dialogs.h"
#include "Kx2BaseSessionModel.h"
#include "OrderFileFolder.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "rtSysUtils.h"
#include "zubLog.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QToolButton>

namespace ManyOrderEntry {

QString Text(const char* text) {
    return TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(text),
        TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

bool ClientAppYes(const char* key) {
    const QString v = TUserConfigMgr::GetInstance().GetStrValue("CLIENT APP", key).trimmed();
    // Blanks round the value are dropped first, so " yes" counts as yes; an empty value counts as
    // no.
    return v.startsWith(u'Y') || v.startsWith(u'y');
}

bool Entitled(const QString& code) {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    // Without a session nothing is entitled.
    return session && session->CheckEntitlement(code);
}

void Warn(const QString& text, rt::TMsgDlgType type) {
    KX2MessageDlg(text, type, rt::mbOK, 0);
}

bool Ask(const QString& text, rt::TMsgDlgType type) {
    // Any answer other than mrYes counts as no.
    return KX2MessageDlg(text, type, rt::mbYesNo, 0) == rt::mrYes;
}

std::vector<size_t> RandomOrder(size_t n, std::mt19937& random) {
    std::vector<size_t> left, order;
    for (size_t i = 0; i < n; ++i)
        left.push_back(i);
    // Draws without replacement: with n = 3, picking position 1 of {0,1,2} leaves {0,2}, and
    // picking position 1 again takes row 2, which gives 1, 2, 0. The test for empty must come
    // before the draw, because left.size() - 1 would wrap round at zero. For n = 0 the result is
    // empty.
    while (!left.empty()) {
        std::uniform_int_distribution<size_t> pick(0, left.size() - 1);
        const size_t at = pick(random);
        order.push_back(left[at]);
        left.erase(left.begin() + std::ptrdiff_t(at));
    }
    return order;
}

bool Listed(const QComboBox* box, const QString& name) {
    return box->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0;
}

void AddName(QComboBox* box, const QString& name) {
    if (!Listed(box, name))
        box->addItem(name);
}

void SaveNamed(QComboBox* box, const QString& folder, int rows,
               const std::function<void(const QString& name)>& save) {
    const QString name = box->currentText().trimmed();
    if (name.isEmpty()) {
        Warn(Text("Order file name should not be null!"));
        return;
    }
    if (!OrderFileFolder::IsBareName(name)) {
        // A name is a file of the order folder, never a path out of it.
        Warn(Text("Invalid order file name!"));
        return;
    }
    if (rows == 0) {
        Warn(Text("No orders to save!"));
        return;
    }
    if (!Ask(Text("Do you want to save the order(s) to file?"), rt::mtConfirmation))
        return;
    const QString overrideText = Text("The file already exists, do you want to override it?");
    if (!Listed(box, name)) {
        // A name missing from the list may still have a file on disk, so the disk is checked and
        // the question asked only if the file is there. A listed name is asked about without
        // looking at the disk.
        if (QFile::exists(folder + name + ".csv") && !Ask(overrideText, rt::mtWarning))
            return;
        AddName(box, name);
        save(name);
    } else if (Ask(overrideText, rt::mtWarning)) {
        save(name);
    }
}

void DeleteNamed(QComboBox* box, const QString& folder) {
    const QString name = box->currentText().trimmed();
    if (name.isEmpty()) {
        Warn(Text("Order file name should not be null!"));
        return;
    }
    if (!Ask(Text("Do you want to delete the file?"), rt::mtWarning))
        return;
    if (Listed(box, name) && OrderFileFolder::IsBareName(name))
        DeleteOrderFile(box, folder, name);
}

void DeleteOrderFile(QComboBox* box, const QString& folder, const QString& name) {
    const QString path = folder + name + ".csv";
    // Both failures below return before the box is touched, so the name stays in the list and in
    // the edit field.
    if (!QFile::exists(path)) {
        Warn(rt::Format(Text("Delete order file failed: %s does not exist!"), {path}));
        zubLogMsg(QStringLiteral("Delete order file failed: ") + path + " does not exist!",
                  zubLogError);
        return;
    }
    if (!QFile::remove(path)) {
        Warn(rt::Format(Text("Delete order file failed: %s cannot be deleted!"), {path}));
        zubLogMsg(QStringLiteral("Delete order file failed: ") + path + " cannot be deleted!",
                  zubLogError);
        return;
    }
    const int at = box->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0)
        box->removeItem(at);
    // Removing a row can make the box select a neighbour, so index and text are cleared to leave
    // no name ready for the next Save or Delete.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

namespace {

// Keeps the picker button at the editor's right edge.
class TPickPlacer : public QObject {
public:
    // Being a child of the editor, the filter is destroyed together with it and with the button it
    // moves.
    TPickPlacer(QLineEdit* edit, QToolButton* pick) : QObject(edit), m_pick(pick) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            auto* edit = static_cast<QWidget*>(watched);
            const int h = edit->height();
            // A square as high as the editor: in an editor of 120 x 20 the button starts at x =
            // 100 and measures 20 x 20.
            m_pick->setGeometry(edit->width() - h, 0, h, h);
        }
        // The event is only observed; the editor still has to handle its own resize.
        return false;
    }

private:
    QToolButton* m_pick;
};

}  // namespace

QToolButton* AddAccountPickButton(QLineEdit* edit, const QString& name,
                                  const std::function<void()>& pick) {
    auto* button = new QToolButton(edit);
    button->setObjectName(name);
    button->setText(QStringLiteral("..."));
    // A click must not take the focus from the editor, since a cell editor that loses focus is
    // normally closed by its view.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::ArrowCursor);
    // The editor is the context object, so the connection ends with it and pick is not called
    // afterwards.
    QObject::connect(button, &QToolButton::clicked, edit, pick);
    edit->installEventFilter(new TPickPlacer(edit, button));
    return button;
}

}  // namespace ManyOrderEntry
