/*
 * Decides whether the database reports are offered, picks the database alias for a day, writes
 * report lines to disk and lets a label act for its button. A caller asks HistoryAlias once and
 * hands the result to AliasForDay, which does not check it, so an empty alias passes through for
 * days other than today.
 */
#include "ReportFileSupport.h"

#include "DatabaseAccess.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "zubLog.h"

#include "rtClock.h"

#include <QFile>

namespace ReportFiles {

// The tests run left to right: outside mode 0, or without a session, the entitlement is not asked
// for and the answer is false.
bool OfferedOnDesk(const QString& entitlement) {
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return TKx2ApplicationProfile::GetInstance().Mode == 0 && session && session->CheckEntitlement(entitlement);
}

QString LiveAlias() {
    return QStringLiteral("zubdata");
}

QString HistoryAlias() {
    const QString alias = QStringLiteral("zubhistory");
    try {
        // Registers the section only when it is empty, so later calls keep an existing one. An
        // exception here or while opening ends in the same warning and empty alias as a plain
        // failure.
        if (TZubDM::DataMapSection(alias).isEmpty())
            TZubDM::AddDataMap(alias, QStringLiteral("ZUBHISTORY_DATABASE"));
        if (TZubDM::GetInstance().GetDatabase(alias))
            return alias;
    } catch (const std::exception&) {
    }
    zubLogMsg(QStringLiteral("zubhistory db setting wrong "), zubLogWarning);
    return QString();
}

QString AliasForDay(const QDate& day, const QString& historyAlias) {
    return day == rt::Clock::now().date() ? LiveAlias() : historyAlias;
}

bool SaveLines(const QString& path, const QStringList& lines, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    // QFile buffers its writes, so a full disk may show only at the flush. After a failure the old
    // content is already gone, because the file was truncated on opening.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace ReportFiles

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QPointer>

namespace ReportFiles {

namespace {

class TLabelToggle : public QObject {
public:
    TLabelToggle(QLabel* label, QAbstractButton* box) : QObject(label), m_box(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The QPointer turns null if the box is destroyed before the label, and click() makes the
        // box emit its usual signals.
        if (event->type() == QEvent::MouseButtonRelease && m_box && m_box->isEnabled())
            m_box->click();
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QAbstractButton> m_box;
};

}  // namespace

void ToggleOnClick(QLabel* label, QAbstractButton* box) {
    // The label is the filter's parent and deletes it, so nothing has to be freed here.
    label->installEventFilter(new TLabelToggle(label, box));
}

}  // namespace ReportFiles
