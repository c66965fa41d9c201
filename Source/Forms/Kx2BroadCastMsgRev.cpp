#include "Kx2BroadCastMsgRev.h"

#include "BroadcastLine.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TKx2BroadCastMsgRev::TKx2BroadCastMsgRev(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Kx2BroadCastMsgRev"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(9);
    setFont(font);
    resize(306, 183);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 2);
    layout->setSpacing(0);

    pTitle = new QWidget(this);
    pTitle->setObjectName(QStringLiteral("pTitle"));
    pTitle->setFixedHeight(20);
    pTitle->setAutoFillBackground(true);
    QPalette title = pTitle->palette();
    title.setColor(QPalette::Window, palette().color(QPalette::Active, QPalette::Highlight));
    title.setColor(QPalette::WindowText, Qt::white);
    pTitle->setPalette(title);
    auto* titleRow = new QHBoxLayout(pTitle);
    titleRow->setContentsMargins(0, 0, 1, 0);
    lblTitle = new QLabel(QStringLiteral(" Tessaline Message"), pTitle);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setPalette(title);
    titleRow->addWidget(lblTitle, 1);
    btnCls = new QToolButton(pTitle);
    btnCls->setObjectName(QStringLiteral("btnCls"));
    btnCls->setAutoRaise(true);
    btnCls->setFixedSize(17, 17);
    btnCls->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    titleRow->addWidget(btnCls);
    layout->addWidget(pTitle);

    pmessage = new QWidget(this);
    pmessage->setObjectName(QStringLiteral("pmessage"));
    auto* messageBox = new QVBoxLayout(pmessage);
    messageBox->setContentsMargins(0, 0, 0, 0);
    mmessage = new QPlainTextEdit(pmessage);
    mmessage->setObjectName(QStringLiteral("mmessage"));
    mmessage->setReadOnly(true);
    mmessage->setFocusPolicy(Qt::NoFocus);
    QPalette memo = mmessage->palette();
    memo.setColor(QPalette::Base, palette().color(QPalette::Inactive, QPalette::Window));
    mmessage->setPalette(memo);
    mmessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mmessage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    messageBox->addWidget(mmessage);
    layout->addWidget(pmessage, 1);

    pnlReply = new QWidget(this);
    pnlReply->setObjectName(QStringLiteral("pnlReply"));
    pnlReply->setFixedHeight(24);
    auto* replyRow = new QHBoxLayout(pnlReply);
    replyRow->setContentsMargins(0, 0, 0, 0);
    btnMarkRead = new QPushButton(QStringLiteral("Mark Read"), pnlReply);
    btnMarkRead->setObjectName(QStringLiteral("btnMarkRead"));
    replyRow->addWidget(btnMarkRead);
    layout->addWidget(pnlReply);
    pnlReply->setVisible(false);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(5000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(btnCls, &QToolButton::clicked, this, [this] { btnClsClick(); });
    connect(btnMarkRead, &QPushButton::clicked, this, [this] { btnMarkReadClick(); });
    CursorPos = [] { return QCursor::pos(); };
    SendLine = [](const QStringList& fields) { return SendBroadcastLine(fields, false); };
}

TKx2BroadCastMsgRev::~TKx2BroadCastMsgRev() = default;

void TKx2BroadCastMsgRev::SetMessage(const QString& text) {
    Message = text;
    mmessage->setPlainText(text);
}

void TKx2BroadCastMsgRev::SetMessageId(const QString& id) {
    MessageId = id;
    pnlReply->setVisible(!id.isEmpty());
}

void TKx2BroadCastMsgRev::SlideIn() {
    const int target = Tag ? Tag : height();
    Tag = target;
    const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->geometry()
                                                       : QRect(0, 0, 1024, 768);
    const int left = screen.width() - width() - 2;
    const int top = screen.height() - 40;
    mmessage->setPlainText(Message);
    mmessage->setVerticalScrollBarPolicy(mmessage->document()->blockCount() > 11
                                             ? Qt::ScrollBarAlwaysOn
                                             : Qt::ScrollBarAlwaysOff);
    clearMask();
    setGeometry(left, top, width(), 16);
    show();
    // It grows 5 pixels at a time, 10 ms a step, moving up as it grows, until it stands its
    // full height: an animation on the event loop, so other events run meanwhile.
    const int steps = qMax(1, (target + 10 - 16 + 4) / 5);
    if (!m_slide) {
        m_slide = new QPropertyAnimation(this, "geometry", this);
        connect(m_slide, &QPropertyAnimation::finished, this, [this] {
            const QRect at = geometry();
            const int full = Tag;
            Tag = 0;
            setGeometry(at.left(), at.top(), at.width(), full);
            Timer1->start();
            applyShape();
        });
    }
    m_slide->stop();
    m_slide->setDuration(10 * steps);
    m_slide->setStartValue(QRect(left, top, width(), 16));
    m_slide->setEndValue(QRect(left, top - 5 * steps, width(), 16 + 5 * steps));
    m_slide->start();
}

void TKx2BroadCastMsgRev::applyShape() {
    if (Tag != 0)
        return;
    // Only the top corners are rounded.
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, width() + 1, height()), 2, 2);
    QRegion region(path.toFillPolygon().toPolygon());
    region = region.united(QRegion(0, 11, width(), height() - 11));
    setMask(region);
}

void TKx2BroadCastMsgRev::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyShape();
}

void TKx2BroadCastMsgRev::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (Tag != 0)
        return;
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

void TKx2BroadCastMsgRev::Timer1Timer() {
    const QPoint at = CursorPos ? CursorPos() : QCursor::pos();
    const QRect r = geometry();
    const bool over = at.x() >= r.left() && at.x() <= r.left() + r.width() &&
                      at.y() >= r.top() && at.y() <= r.top() + r.height();
    if (!over)
        close();
}

QStringList TKx2BroadCastMsgRev::ReplyFields() const {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    const QString own = session ? session->GetLoginID() : QString();
    // An internet client answers as its account, everyone else as a user.
    const bool iMode = TKx2ApplicationProfile::GetInstance().Mode == 1;
    return {QStringLiteral("image"), QStringLiteral("broadcast_reply"), QStringLiteral("0"), MessageId,
            QStringLiteral("74"),    Sender, iMode ? QStringLiteral("10") : QStringLiteral("13"), own};
}

bool TKx2BroadCastMsgRev::SendReply() {
    return SendLine && SendLine(ReplyFields());
}

void TKx2BroadCastMsgRev::btnMarkReadClick() {
    SendReply();
    close();
}

void TKx2BroadCastMsgRev::closeEvent(QCloseEvent* event) {
    Message.clear();
    mmessage->clear();
    Timer1->stop();
    if (m_slide)
        m_slide->stop();
    Tag = 0;
    QWidget::closeEvent(event);
}
