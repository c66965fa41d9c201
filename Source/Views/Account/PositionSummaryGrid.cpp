/*
 * Turns figures into cell texts and back into sortable numbers, writes the CSV export, lists the
 * users to filter by and styles the summary grids. No state is kept here between calls. Title
 * fonts and title colours are written column by column, so they reach only the columns present at
 * the time of the call.
 */
#include "PositionSummaryGrid.h"

#include "FrameKx2Base.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"

#include "rtSysUtils.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

QString SummaryQtyText(double value) {
    // The test is on the magnitude, so a tiny negative remainder of a sum also gives an empty
    // text.
    if (std::fabs(value) <= 1e-6)
        return {};
    return rt::FormatFloat(QStringLiteral("#,##0"), value);
}

double SummaryCellNumber(const QString& text) {
    QString plain = text;
    // "1,234" is read as 1234. An empty cell fails the conversion and so sorts as zero.
    plain.remove(u',');
    bool ok = false;
    const double v = plain.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

bool WriteSummaryCsv(const QString& file, const QStringList& lines) {
    QSaveFile out(file);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), which also
    // returns false after a failed write. That is why the single writes are not checked.
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write("\xEF\xBB\xBF");
    for (const QString& line : lines)
        out.write(line.toUtf8() + "\r\n");
    return out.commit();
}

QStringList SummaryUserChoices() {
    QStringList users;
    const TUserProfile* profile = TUserProfile::GetInstance();
    if (!profile)
        return users;
    QStringList members;
    // Commas and line breaks both separate members. A CRLF pair yields an empty piece, which the
    // test drops.
    for (const QString& m : profile->MemberText.split(QRegularExpression(QStringLiteral("[,\r\n]"))))
        if (!m.trimmed().isEmpty() && !members.contains(m.trimmed()))
            members << m.trimmed();
    members.sort();
    // The login user stays ahead of the sorted members and is not repeated: login "B" with members
    // "C,B,A" gives B, A, C.
    for (const QString& u : QStringList{profile->UserID.trimmed()} + members)
        if (!u.isEmpty() && !users.contains(u))
            users << u;
    return users;
}

void ConfigureSummaryGrid(rt::TTreeGrid* grid) {
    grid->SetFixedRows(1);
    grid->SetRowSelect(true);
    grid->SetColMoving(true);
    grid->SetColSizing(true);
    grid->SetShowRoot(false);
    grid->SetShowButtons(false);
}

rt::TColor ApplySummaryGridColours(rt::TTreeGrid* grid, const TFrameKx2Base& frame) {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    const QString scheme = config.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    rt::TColor total = config.GetColorValueDef(scheme, QStringLiteral("coFCBPTotalValueRow"), 0);
    if (total == 0)
        total = 0x00CBCB98;
    grid->SetColor(frame.GridBackColor);
    grid->SetFontColor(frame.DataColor);
    grid->SetFixedColor(frame.TitleBackColor);
    // The titles are drawn on the scheme's title ground: in its title colour, not the system's
    // button text, which is dark on a dark scheme's titles.
    for (int i = 0; i < grid->ColCount(); ++i)
        grid->Column(i).TitleFontColor = frame.TitleFontColor;
    grid->update();
    grid->SetSelectionColors(
        config.GetColorValueDef(scheme, QStringLiteral("coSelectedBground"), rt::clHighlight),
        config.GetColorValueDef(scheme, QStringLiteral("coSelectedFground"), rt::clHighlightText));
    if (TFrameKx2Base::SchemeDrawsOwnGridLines(scheme)) {
        grid->SetCtl3D(false);
        grid->SetGridLines(true, true);
        grid->SetLineColors(frame.coHorzLineColor, frame.coVertLineColor);
    } else {
        grid->SetGridLines(true, false);
    }
    return total;
}

void ApplySummaryGridFonts(rt::TTreeGrid* grid, const QFont& data, const QFont& titleFont, bool customFont) {
    grid->setFont(data);
    // A font sized in pixels reports a point size of -1, so 9 is used instead.
    const double size = data.pointSizeF() > 0 ? data.pointSizeF() : 9;
    // Size 9 gives ceil(16.2) = 17, unless the font's real height plus 2 is larger.
    grid->SetDefaultRowHeight(std::max(int(std::ceil(size * 1.8)), QFontMetrics(data).height() + 2));
    QFont title = customFont ? titleFont : QFont(QStringLiteral("Courier"));
    if (!customFont)
        title.setPointSize(int(std::ceil(0.8333 * size)));
    for (int i = 0; i < grid->ColCount(); ++i)
        grid->Column(i).TitleFont = title;
    grid->ColumnsChanged();
    // With data size 9 the default title font is 8 points, so the row is at least ceil(14.4) = 15
    // high.
    grid->SetTitleRowHeight(std::max(int(std::ceil(1.8 * title.pointSizeF())), QFontMetrics(title).height() + 2));
}
