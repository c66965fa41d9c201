// Stand-in for the outside report program: records each command line in Quarlo.log beside
// itself, keeps a copy of the data file it was given as <pdf>.data, and writes a one-page PDF
// of the data file's lines (or of its arguments when there is no data file).

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>

namespace {

struct Call {
    QString dataFile;
    QString pdf;
};

Call callOf(const QStringList& args) {
    const QString kind = args.value(0);
    if (kind == QLatin1String("-AcctSum") || kind == QLatin1String("-AcctTrdSum"))
        return {args.value(1), args.value(2)};
    if (kind == QLatin1String("-TRADE"))
        return {args.value(1), args.value(4)};
    return {QString(), args.value(2)};  // -ApprReje, -ModHistory: user id and PDF
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const Call call = callOf(args);

    QFile log(QCoreApplication::applicationDirPath() + QStringLiteral("/Quarlo.log"));
    if (log.open(QIODevice::Append | QIODevice::Text))
        log.write((args.join(u'\t') + u'\n').toUtf8());
    log.close();

    QStringList lines;
    if (!call.dataFile.isEmpty()) {
        QFile data(call.dataFile);
        if (!data.open(QIODevice::ReadOnly))
            return 2;
        const QByteArray bytes = data.readAll();
        if (!call.pdf.isEmpty()) {
            // Whole or not at all: whoever waits for the copy never reads half of it.
            QSaveFile copy(call.pdf + QStringLiteral(".data"));
            if (copy.open(QIODevice::WriteOnly)) {
                copy.write(bytes);
                copy.commit();
            }
        }
        QString text = QString::fromUtf8(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    } else {
        lines = args;
    }
    if (call.pdf.isEmpty())
        return 1;

    QPdfWriter writer(call.pdf);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setTitle(args.value(0));
    QPainter painter(&writer);
    QFont font(QStringLiteral("Monospace"));
    font.setPointSize(7);
    painter.setFont(font);
    const int step = painter.fontMetrics().height();
    int y = step;
    painter.drawText(0, y, args.join(u' '));
    for (const QString& line : std::as_const(lines)) {
        y += step;
        if (y > writer.height())
            break;  // one page
        painter.drawText(0, y, line);
    }
    painter.end();
    return 0;
}
