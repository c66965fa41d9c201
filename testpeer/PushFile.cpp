#include "PushFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace testpeer {

bool PushLine::parse(const QString& text, const QDateTime& now, PushLine& out) {
    const QString line = text.trimmed();
    if (line.isEmpty() || line.startsWith(u'#'))
        return false;
    static const QRegularExpression words(QStringLiteral("^(\\S+)\\s+(\\S+)\\s+(\\S.*)$"));
    const QRegularExpressionMatch m = words.match(line);
    if (!m.hasMatch())
        return false;
    QString pairs = m.captured(3).trimmed();
    pairs.replace(QStringLiteral("{now}"), now.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")));
    pairs.replace(QStringLiteral("{time}"), now.toString(QStringLiteral("hh:mm:ss")));
    out.server = m.captured(1).toUpper();
    out.item = m.captured(2);
    out.pairs = pairs.toUtf8();
    return true;
}

PushFile::PushFile(const QString& fileName, QObject* parent)
    : QObject(parent), m_fileName(fileName) {
    connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
}

void PushFile::start(int pollMs) {
    m_offset = QFileInfo(m_fileName).size();
    m_partial.clear();
    m_timer.start(pollMs);
}

void PushFile::poll() {
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    if (file.size() < m_offset) {
        m_offset = 0;
        m_partial.clear();
    }
    if (file.size() == m_offset || !file.seek(m_offset))
        return;
    const QByteArray data = file.readAll();
    m_offset += data.size();
    m_partial += data;
    int end;
    while ((end = m_partial.indexOf('\n')) >= 0) {
        const QString text = QString::fromUtf8(m_partial.left(end));
        m_partial.remove(0, end + 1);
        PushLine line;
        if (OnPush && PushLine::parse(text, QDateTime::currentDateTime(), line))
            OnPush(line);
    }
}

}  // namespace testpeer
