/*
 * Shows either source trades (mode 0) or allocation masters (mode 1) in a grid with tick boxes,
 * and builds the dialog content that lists the orders of one allocation. The records are held by
 * the model: the rows point at them through m_trades and m_masters, and a tick is stored in the
 * record's SelectionMark. A model refresh or a changed filter leads to ReloadRows, which drops the
 * rows, filters the records again and works out the tick count and the book or unbook intent anew.
 * Ticking goes through ToggleRowCheck; allocating and unallocating are checked here and then
 * handed to callbacks. Import adds trades to the model, and export writes the model's records
 * rather than the rows on display.
 */
#include "PTASourceFrame.h"

#include "rtLanguageModule.h"
#include "AccountModel.h"
#include "AcctEdit.h"
#include "FlyNodes.h"
#include "Formatter.h"
#include "KX2Dialogs.h"
#include "Kx2BaseFlyGridView.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "PTAAllocation.h"
#include "RecordServices.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "ZUBPTAModel.h"
#include "rtClock.h"
#include "rtFileDialog.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "rtTreeGrid.h"
#include "subItem.h"
#include "zubLog.h"
#include "zubsymbolmap.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSaveFile>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Cell text that marks a row as not tickable. GetCellText puts it in place of the tick mark, and
// the tick code compares against it, so it must differ from both "0" and "1".
const QString pta_kDisabled = QStringLiteral("_FLYCBXDISABLE");

// The view's own texts, under its own ids: the messages file's entries of the same English
// words are other views' captions ("SYMBOL" is "Symbol" there, "Book" is "BOOK").
QString ptaText(const char* key) {
    // The language is read from the user's configuration on each call, so a text follows a changed
    // setting only where it is fetched again.
    const QString text = TResourceMan::GetInstance().GetOwnCaption(
        "PTA", key, TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
    // A text the resource strings do not hold is one of the program's texts.
    return text == QLatin1String(key) ? rt::moduleText(text) : text;
}

void pta_warn(const char* key) {
    KX2MessageDlg(ptaText(key), rt::mtWarning, rt::mbOK, 0);
}

void pta_inform(const char* key) {
    KX2MessageDlg(ptaText(key), rt::mtInformation, rt::mbOK, 0);
}

// The same number can read differently for a trade and for a master or order: status 4 gives
// "Open" for a trade, because it can be allocated again, but "Canc" for a master.
QString pta_statusText(int status, bool trade) {
    switch (status) {
        case 2:
            return ptaText("Alloc");
        case 3:
            return ptaText("Book");
        case 4:
            return trade ? ptaText("Open") : ptaText("Canc");
        default:
            return trade ? ptaText("Open") : QString();
    }
}

QString pta_sideText(int side) {
    return rt::moduleText(side == 0   ? QStringLiteral("BUY")
                          : side == 1 ? QStringLiteral("SELL")
                                      : QStringLiteral("UNKNOWN"));
}

// Unlike pta_sideText this has no third case: 0 reads BUY and other values read SELL.
QString pta_orderSideText(int orderType) {
    return rt::moduleText(orderType != 0 ? QStringLiteral("SELL") : QStringLiteral("BUY"));
}

QString pta_sideLetter(int orderType) {
    return orderType != 0 ? QStringLiteral("S") : QStringLiteral("B");
}

// Draws the box with the application's current style, so the grid's ticks look like the real check
// boxes on the bar. The same picture serves the cells and the column title.
QPixmap pta_checkImage(bool ticked, bool enabled = true) {
    QPixmap image(14, 14);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionButton option;
    option.rect = QRect(0, 0, 13, 13);
    option.state = (enabled ? QStyle::State_Enabled : QStyle::State_None) |
                   (ticked ? QStyle::State_On : QStyle::State_Off);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
    return image;
}

// The tick cell: a box ticked when the cell reads "1", greyed for the disabled marker; a
// press hands the row to the frame.
class pta_TTickCell : public rt::TTreeGridCellHandler {
public:
    explicit pta_TTickCell(std::function<void(rt::TTreeGridNode*)> toggle)
        : m_toggle(std::move(toggle)) {}
    bool PaintCell(QPainter& painter, const rt::TTreeGridCell& cell) override {
        // The box is at most 13 pixels and shrinks in low rows to leave a pixel above and below: a
        // cell 12 high gets a box of 10.
        const int side = std::min(13, cell.rect.height() - 2);
        const QRect box(cell.rect.center().x() - side / 2, cell.rect.center().y() - side / 2, side,
                        side);
        painter.drawPixmap(
            box, pta_checkImage(cell.text == QLatin1String("1"), cell.text != pta_kDisabled));
        return true;
    }
    bool MouseDown(rt::TTreeGrid*, const rt::TTreeGridCell& cell, const QPoint&,
                   Qt::MouseButton button) override {
        // Other buttons are left to the grid, and a press where there is no row has nothing to
        // toggle.
        if (button != Qt::LeftButton || !cell.node)
            return false;
        // The cell gives its node as const, but toggling rewrites the node's text, so the const is
        // taken off here.
        m_toggle(const_cast<rt::TTreeGridNode*>(cell.node));
        return true;
    }

private:
    std::function<void(rt::TTreeGridNode*)> m_toggle;
};

// Each entry is the attribute, the caption key, the width and, where true, right alignment. The
// attribute is what GetCellText switches on, so a new column here also needs a case there.
const PTAViews::ColumnSpec pta_kTradeColumns[] = {
    {TPTASourceFrame::kCheckAttr, "", 20},
    {10, "Account", 120},
    {0, "SYMBOL", 70},
    {11, "SIDE", 40},
    {4, "QTY", 75, true},
    {3, "PRICE", 75, true},
    {400, "Source", 60},
    {455, "Basket_NO", 120},
    {5, "STATUS", 80},
    {33, "Exe_Time", 80},
    {6, "ORDER_NO", 100},
    {8, "TRADE_NO", 100},
};
// Attribute 8 is the allocation's ID here but the trade number in the trade table, so code that
// looks up an attribute must know the mode.
const PTAViews::ColumnSpec pta_kMasterColumns[] = {
    {TPTASourceFrame::kCheckAttr, "", 20},
    {0, "SYMBOL", 70},
    {11, "SIDE", 40},
    {4, "QTY", 75, true},
    {3, "PRICE", 100, true},
    {5, "STATUS", 80},
    {8, "PTA ID", 280},
};

TZUBPTAModel* pta_model() {
    return TZUBPTAModel::GetInstance();
}

// A time of day from the "hh:nn:ss" text of a trade; invalid when it has none.
QTime pta_timeOfDay(const QString& text) {
    return QTime::fromString(text.trimmed(), QStringLiteral("HH:mm:ss"));
}

// Used as the end of the export file's name; empty when there is no session.
QString pta_fileUser() {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session ? session->GetLoginID() : QString();
}

}  // namespace

namespace PTAViews {

// Captions are translated as the columns are added, so the list holds finished texts and not keys.
// The -1 is the column's precision.
void AddColumns(TcolList& list, std::initializer_list<ColumnSpec> columns) {
    for (const ColumnSpec& c : columns)
        list.AddColumn(c.attr, ptaText(c.caption), c.right ? rt::alRight : rt::alLeft, c.width, -1,
                       csNormal);
}

// Held in a variable so that the way dialogs are run can be replaced. The default blocks in exec()
// until the dialog closes.
std::function<int(QDialog& dialog)> RunDialog = [](QDialog& dialog) { return dialog.exec(); };

// The frame's own colours and fonts are set up first, because the loops below hand them to the
// child widgets. It can be called again after a colour change, since it assigns values and adds
// nothing.
void ApplyBarColours(TFrameKx2Base* frame) {
    frame->InitializeColor();
    frame->InitializeFont();
    TFrameKx2Base::applyWindowColor(frame, frame->BackColor);
    // Panels are found by object name, so a panel gets the background only when its name starts
    // with "Panel" or "pnl_". Renaming Panel1 would drop it from the recolouring.
    for (QWidget* panel :
         frame->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^(Panel|pnl_)"))))
        TFrameKx2Base::applyWindowColor(panel, frame->BackColor);
    for (QLabel* label : frame->findChildren<QLabel*>()) {
        label->setFont(frame->LabelFont);
        TFrameKx2Base::applyFontColor(label, frame->LabelFontColor);
    }
    for (QPushButton* button : frame->findChildren<QPushButton*>()) {
        button->setFont(frame->ButtonFont);
        TFrameKx2Base::applyBackColor(button, frame->ButtonBackColor);
        TFrameKx2Base::applyFontColor(button, frame->ButtonFontColor);
    }
    for (QLineEdit* edit : frame->findChildren<QLineEdit*>()) {
        // A time picker contains a line edit of its own. It is passed over here, because the
        // picker is coloured as a whole further down.
        if (qobject_cast<QTimeEdit*>(edit->parentWidget()))
            continue;
        TFrameKx2Base::applyBackColor(edit, frame->coEntryInactiveBground);
        TFrameKx2Base::applyFontColor(edit, frame->DataColor);
    }
    for (QComboBox* box : frame->findChildren<QComboBox*>()) {
        TFrameKx2Base::applyBackColor(box, frame->coEntryInactiveBground);
        TFrameKx2Base::applyFontColor(box, frame->DataColor);
    }
    for (QCheckBox* box : frame->findChildren<QCheckBox*>())
        TFrameKx2Base::applyFontColor(box, frame->LabelFontColor);
    const bool black = TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"),
                                                                 QStringLiteral("Color")) ==
                       QLatin1String("BlackStyleColor");
    // Under the black style the pickers get a fixed grey in place of the frame's normal input
    // background.
    for (QTimeEdit* picker : frame->findChildren<QTimeEdit*>()) {
        TFrameKx2Base::applyBackColor(picker,
                                      black ? rt::TColor(0x808080) : frame->NormalInputBackColor);
        TFrameKx2Base::applyFontColor(picker, frame->DataColor);
    }
    for (TKx2BaseFlyGridView* grid : frame->findChildren<TKx2BaseFlyGridView*>()) {
        grid->SetTitleFont(frame->TitleFont);
        grid->SetTextFont(frame->DataFont);
        grid->UpdateColor();
    }
}

// Changes the caller's column list as well: the widened widths are written back into it before the
// grid is given the list.
TKx2BaseFlyGridView* MakeGrid(TFrameKx2Base* owner, TcolList& columns, int structAttr) {
    // A title is never cut: a column is at least as wide as its caption in the title font.
    owner->InitializeFont();
    const QFontMetrics title(owner->TitleFont);
    for (int i = 0; i < columns.getCount(); ++i) {
        const PColinfo c = columns.getColInfo(i);
        // With a caption 70 pixels wide, a column declared at 75 becomes 82, while one declared at
        // 120 stays at 120. The 12 is room around the text.
        c->width = std::max(c->width, title.horizontalAdvance(c->showLabel) + 12);
    }
    auto* grid = new TKx2BaseFlyGridView(owner);
    grid->AllowSort = true;
    grid->AllowCustomColumn = false;
    grid->SetColumnLists(&columns, &columns);
    grid->SetDataGridStructColAttr(structAttr);
    grid->DataGrid->SetHTMLDrawing(true);
    // Answers true for attributes 3, 4 and 130, which the column tables use for price, quantity
    // and ratio, and for 200 and 201. The text columns answer false.
    grid->OnVerifyColumnType = [](const Tcolinfo& c) {
        return c.attr == 3 || c.attr == 4 || c.attr == 130 || c.attr == 200 || c.attr == 201;
    };
    return grid;
}

QString PromptImportFile(QWidget* parent) {
    rt::OpenDialogRequest request;
    request.parent = parent;
    request.title = ptaText("Select Import File");
    request.defaultExt = QStringLiteral("csv");
    request.filter = QStringLiteral("(*.csv) ") +
                     rt::moduleText(QStringLiteral("Comma Delimited File")) +
                     QStringLiteral("|*.csv");
    return rt::PromptOpenFile(request);
}

// Gives an empty list both for a file that cannot be opened and for an empty one, and the import
// reports either as a failure.
QStringList ReadImportLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // A byte order mark that is still there after decoding would become part of the first field on
    // the first line.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The text "a\r\nb\r\n" has become "a\nb\n" and splits into "a", "b" and an empty end piece.
    // One such piece is dropped; blank lines before it stay in the list and keep their positions.
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();  // the end of the last line, not a line of its own
    return lines;
}

// The dialog has no parent, so the caller owns it and must delete it. The frame becomes its child
// and is deleted with it.
QDialog* MakeDialog(QWidget* frame, const QString& caption) {
    auto* dialog = new QDialog(nullptr, Qt::Dialog | Qt::WindowSystemMenuHint |
                                            Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog->setWindowTitle(caption);
    dialog->setWindowIcon(QApplication::windowIcon());
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    // The size is read before the frame moves into the dialog, because from then on the layout
    // decides it. The dialog is then opened at the size the frame asked for.
    const QSize size = frame->size();
    frame->setParent(dialog);
    layout->addWidget(frame);
    dialog->resize(size);
    // Centres on the primary screen's free area, which leaves out task bars, and not on the window
    // that opened the dialog.
    if (QScreen* screen = QApplication::primaryScreen())
        dialog->move(screen->availableGeometry().center() - dialog->rect().center());
    return dialog;
}

}  // namespace PTAViews

// --- the allocation detail ---

TPTADetailFr::TPTADetailFr(QWidget* owner) : TFrameKx2Base(owner) {
    // Shows nothing until LoadAllocation is given an ID. The OK button and the refresh callback
    // are wired here, and the frame is meant to be placed in a dialog by MakeDialog.
    setObjectName(QStringLiteral("PTADetailFr"));
    resize(760, 300);
    PTAViews::AddColumns(m_columns, {{10, "Account", 200},
                                     {0, "SYMBOL", 70},
                                     {11, "SIDE", 40},
                                     {130, "Ratio", 80, true},
                                     {4, "QTY", 80, true},
                                     {3, "PRICE", 100, true},
                                     {5, "STATUS", 80},
                                     {33, "Date Time", 160}});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Grid = PTAViews::MakeGrid(this, m_columns, 10);
    Grid->setObjectName(QStringLiteral("DetailGrid"));
    layout->addWidget(Grid, 1);
    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel1"));
    auto* row = new QHBoxLayout(bottom);
    row->addStretch();
    btnOK = new QPushButton(ptaText("OK"), bottom);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    row->addWidget(btnOK);
    layout->addWidget(bottom);
    // The dialog is looked up at the click because the frame is put into it after construction.
    // Inside a window that is not a QDialog the button does nothing.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (auto* dialog = qobject_cast<QDialog*>(window()))
            dialog->accept();
    });
    PTAViews::ApplyBarColours(this);
    // A reload makes new records: the allocation is listed again from them.
    if (TZUBPTAModel* m = pta_model())
        m_refreshHandle = m->RegisterDataRefresh(
            this, [this](TObjectRef, TObjectRef) { LoadAllocation(m_allocationId); });
}

// Lists the orders whose AllocationId equals the given one by going through the model's orders
// from first to last. The old rows are cleared first, so an ID without orders, or a missing model,
// leaves an empty grid.
void TPTADetailFr::LoadAllocation(const QString& allocationId) {
    // Also covers a refresh that arrives before the first load, when the remembered ID is still
    // empty.
    if (allocationId.isEmpty())
        return;
    // Kept for the refresh callback. That callback passes this very member in, which is harmless,
    // as assigning a string to itself changes nothing.
    m_allocationId = allocationId;
    TFlyNodes* nodes = Grid->Nodes();
    nodes->BeginUpdate();
    nodes->Clear();
    const TFormatter& f = TFormatter::GetInstance();
    if (TZUBPTAModel* m = pta_model())
        for (int i = 0; i < m->AllocationOrders.Count(); ++i) {
            const TPTAMasterRecord* order = m->AllocationOrders.At(i);
            if (order->AllocationId != allocationId)
                continue;
            TFlyNodes* row = nodes->AddNode(QString());
            for (int c = 0; c < Grid->CurColList.getCount(); ++c) {
                QString text;
                // The attribute picks the value and the column's position picks the cell, so the
                // row is filled correctly whatever order the columns are in. An attribute without
                // a case leaves its cell empty.
                switch (Grid->CurColList.getColInfo(c)->attr) {
                    case 10:
                        text = order->Account;
                        break;
                    case 0:
                        text = order->Symbol;
                        break;
                    case 11:
                        text = pta_orderSideText(order->Side);
                        break;
                    case 130:
                        text = f.FormatValue(TFormatter::kAmount, order->Percent);
                        break;
                    case 4:
                        text = f.FormatValue(TFormatter::kQuantity, order->Quantity);
                        break;
                    case 3:
                        text = f.FormatValue(TFormatter::kProfileAvgPrice, order->AveragePrice);
                        break;
                    case 5:
                        text = pta_statusText(order->Status, false);
                        break;
                    case 33:
                        text = order->TimeCreated.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                        break;
                }
                row->SetNodeText(c, text);
            }
        }
    nodes->EndUpdate();
    Grid->DataGrid->NodesChanged();
}

// --- the source frame ---

TPTASourceFrame::TPTASourceFrame(QWidget* owner, int mode) : TFrameKx2Base(owner), m_mode(mode) {
    // The order of the build steps matters. BuildBar makes the layout that BuildGrid adds to and
    // the filter fields that ReloadRows reads, and BuildColumns must fill m_columns before the
    // grid takes it.
    setObjectName(mode == 0 ? QStringLiteral("PTASourceFrame0")
                            : QStringLiteral("PTASourceFrame1"));
    BuildBar();
    BuildColumns();
    BuildGrid();
    // The model is refreshed before this frame has registered for refreshes, so no callback can
    // reach it from here. That is why ReloadRows is called directly below.
    RefreshData();
    ResetIntent();
    ReloadRows();
    ColourUpdate();
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        m_colourHandle = hub->ListenChannel(
            kx2cid::COLORUPDATE, [this](TObjectRef, TObjectRef) { ColourUpdate(); }, this);
    // After a refresh the rows may point at records that were replaced, so the rows and both maps
    // are rebuilt instead of being repainted.
    if (TZUBPTAModel* m = pta_model())
        m_refreshHandle = m->RegisterDataRefresh(this, [this](TObjectRef, TObjectRef) {
            ResetIntent();
            ReloadRows();
        });
}

TPTASourceFrame::~TPTASourceFrame() = default;

// Creates the widgets of one mode only: filter fields and Allocate for mode 0, the book and export
// buttons for mode 1. Methods that use these widgets must check m_mode or be reached in that mode
// alone.
void TPTASourceFrame::BuildBar() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(4, 3, 4, 3);
    bar->setSpacing(4);
    layout->addWidget(Panel1);
    // This helper and the next add their widget to the bar at once, so the order of the calls
    // below is the order on screen.
    const auto label = [this, bar](const char* text) {
        auto* l = new QLabel(ptaText(text), Panel1);
        bar->addWidget(l);
        return l;
    };
    const auto button = [this, bar](const char* text, const char* name, int width) {
        auto* b = new QPushButton(ptaText(text), Panel1);
        b->setObjectName(QLatin1String(name));
        b->setMinimumWidth(width);
        bar->addWidget(b);
        return b;
    };
    if (m_mode == 0) {
        label("Account");
        edtAccount = new TAccountEdit(Panel1);
        edtAccount->setObjectName(QStringLiteral("edtAccount"));
        edtAccount->setFixedWidth(100);
        bar->addWidget(edtAccount);
        label("SYMBOL");
        edtSymbol = new QLineEdit(Panel1);
        edtSymbol->setObjectName(QStringLiteral("edtSymbol"));
        edtSymbol->setFixedWidth(60);
        // Letters, digits, "." and "/" make a symbol; other keys are dropped.
        edtSymbol->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[A-Za-z0-9./]*")), edtSymbol));
        bar->addWidget(edtSymbol);
        label("SIDE");
        cbSide = new QComboBox(Panel1);
        cbSide->setObjectName(QStringLiteral("cbSide"));
        // The order is tied to MatchesFilter, which expects the index to be the trade's side plus
        // one: Buy is index 1 for side 0 and Sell is index 2 for side 1.
        cbSide->addItems({ptaText("ALL"), ptaText("Buy"), ptaText("Sell")});
        cbSide->setFixedWidth(60);
        bar->addWidget(cbSide);
        label("Source");
        edtSource = new QLineEdit(Panel1);
        edtSource->setObjectName(QStringLiteral("edtSource"));
        edtSource->setFixedWidth(30);
        bar->addWidget(edtSource);
        label("Basket_NO");
        edtBasket = new QLineEdit(Panel1);
        edtBasket->setObjectName(QStringLiteral("edtBasket"));
        edtBasket->setFixedWidth(120);
        bar->addWidget(edtBasket);
        // The trades' times are the exchange's: so is the filter's starting time.
        const QTime now = rt::Clock::exchangeNow().time();
        // Makes one check box with its time field and stores both through the references, so From
        // and To share the same wiring. The time field is disabled until its box is ticked.
        const auto picker = [this, bar, now](const char* caption, const char* box, const char* name,
                                             QCheckBox*& check, QTimeEdit*& edit) {
            check = new QCheckBox(ptaText(caption), Panel1);
            check->setObjectName(QLatin1String(box));
            bar->addWidget(check);
            edit = new QTimeEdit(now, Panel1);
            edit->setObjectName(QLatin1String(name));
            edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
            edit->setFixedWidth(80);
            edit->setEnabled(false);
            bar->addWidget(edit);
            // The lambda copies the two pointers, so both widgets must have been created before
            // this connect. The clicked signal comes from a user's press and not from setChecked,
            // which ClearFilter has to allow for.
            connect(check, &QCheckBox::clicked, this, [this, check, edit] {
                edit->setEnabled(check->isChecked());
                ReloadRows();
            });
            // This signal comes on Enter or when the field loses focus, so the grid is not rebuilt
            // at every key.
            connect(edit, &QTimeEdit::editingFinished, this, [this] { ReloadRows(); });
        };
        picker("From", "cbFrom", "dtFrom", cbFrom, dtFrom);
        picker("To", "cbTo", "dtTo", cbTo, dtTo);
        btnAllocate = button("Allocate", "btnAllocate", 60);
        btnClearFilter = button("Clear Filter", "btnClearFilter", 80);
        bar->addStretch();
        connect(edtAccount, &QLineEdit::editingFinished, this, [this] { ReloadRows(); });
        connect(edtAccount, &QLineEdit::returnPressed, this, [this] { edtSymbol->setFocus(); });
        // The symbol is brought to its final form first, since the reload compares the field's
        // text with the trades.
        connect(edtSymbol, &QLineEdit::editingFinished, this, [this] {
            NormaliseSymbol();
            ReloadRows();
        });
        // Connected after the items are added: the first item moves the index from -1 to 0, and a
        // reload at that moment would use a grid that does not exist yet.
        connect(cbSide, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this] { ReloadRows(); });
        connect(edtSource, &QLineEdit::editingFinished, this, [this] { ReloadRows(); });
        connect(edtBasket, &QLineEdit::editingFinished, this, [this] { ReloadRows(); });
        connect(btnAllocate, &QPushButton::clicked, this, [this] { MainActionClick(); });
        connect(btnClearFilter, &QPushButton::clicked, this, [this] { ClearFilter(); });
    } else {
        btnBook = button("Book", "btnBook", 80);
        btnUnallocate = button("Unallocate", "btnUnallocate", 80);
        // Nothing is ticked at the start. ShowIntent enables it once the ticked rows are ones that
        // can be booked.
        btnUnallocate->setEnabled(false);
        cbStatus = new QComboBox(Panel1);
        cbStatus->setObjectName(QStringLiteral("cbStatus"));
        // The positions carry meaning: MatchesFilter takes index 1 as status 2 and index 2 as
        // status 3, so reordering the items would change what they filter.
        cbStatus->addItems({ptaText("ALL"), ptaText("Alloc"), ptaText("Book")});
        cbStatus->setFixedWidth(80);
        bar->addWidget(cbStatus);
        btnViewDetail = button("View Detail", "btnViewDetail", 120);
        btnExportOrders = button("Export Booked Order(s)", "btnExportOrders", 150);
        btnExportTrades = button("Export Booked Trade(s)", "btnExportTrades", 150);
        bar->addStretch();
        connect(btnBook, &QPushButton::clicked, this, [this] { MainActionClick(); });
        connect(btnUnallocate, &QPushButton::clicked, this, [this] { UnallocateClick(); });
        // Connected after the items are added for the same reason as the side box in the other
        // mode.
        connect(cbStatus, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this] { ReloadRows(); });
        connect(btnViewDetail, &QPushButton::clicked, this, [this] { ViewDetail1Click(); });
        connect(btnExportOrders, &QPushButton::clicked, this, [this] { ExportBookedOrders(); });
        connect(btnExportTrades, &QPushButton::clicked, this, [this] { ExportBookedTrades(); });
    }
}

void TPTASourceFrame::BuildColumns() {
    m_columns.clear();
    if (m_mode == 0)
        for (const PTAViews::ColumnSpec& c : pta_kTradeColumns)
            PTAViews::AddColumns(m_columns, {c});
    else
        for (const PTAViews::ColumnSpec& c : pta_kMasterColumns)
            PTAViews::AddColumns(m_columns, {c});
}

// Finds the caption again from the attribute, for columns read back from a saved layout. An
// attribute in neither table gives an empty text.
QString TPTASourceFrame::CaptionOf(int attr) const {
    // Attribute 8 is in both tables with different captions, so it is settled by mode before the
    // search. The other attributes the tables share have the same caption in each.
    if (attr == 8)
        return ptaText(m_mode == 0 ? "TRADE_NO" : "PTA ID");
    for (const PTAViews::ColumnSpec& c : pta_kTradeColumns)
        if (c.attr == attr)
            return ptaText(c.caption);
    for (const PTAViews::ColumnSpec& c : pta_kMasterColumns)
        if (c.attr == attr)
            return ptaText(c.caption);
    return {};
}

void TPTASourceFrame::BuildGrid() {
    Grid = PTAViews::MakeGrid(this, m_columns, 8);
    Grid->setObjectName(QStringLiteral("SourceGrid"));
    layout()->addWidget(Grid);
    // The cast relies on BuildBar having installed a QVBoxLayout. The stretch gives the spare
    // height to the grid and leaves the bar at its natural height.
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(Grid, 1);
    // Selection is separate from ticking: it serves the detail view, while the actions work on
    // ticked rows.
    Grid->DataGrid->SetMultiSelect(m_mode == 1);
    // The order counts, as SetUpCheckColumn uses the index: 0 is the empty box and 1 the ticked
    // one.
    Grid->DataGrid->SetImages({pta_checkImage(false), pta_checkImage(true)});
    Grid->DataGrid->OnTitleClick = [this](int col) { TitleClick(col); };
    Grid->DataGrid->OnDblClick = [this](QPoint pos) { GridDblClick(pos); };
    // The tick column gets its handler and title picture again after a sort.
    Grid->OnAfterSort = [this](QObject*) { SetUpCheckColumn(); };
    SetUpCheckColumn();

    if (m_mode == 0) {
        PopupMenu1 = new QMenu(this);
        PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
        ClearSelection1 = PopupMenu1->addAction(ptaText("Clear Selection"));
        ClearSelection1->setObjectName(QStringLiteral("ClearSelection1"));
        ImportTrades1 = PopupMenu1->addAction(ptaText("Import Trades"));
        ImportTrades1->setObjectName(QStringLiteral("ImportTrades1"));
        RefreshData1 = PopupMenu1->addAction(ptaText("Refresh Data"));
        RefreshData1->setObjectName(QStringLiteral("RefreshData1"));
        HideAllocatedItems1 = PopupMenu1->addAction(ptaText("Show Allocated Items"));
        HideAllocatedItems1->setObjectName(QStringLiteral("HideAllocatedItems1"));
        // Tag 1 goes with the caption "Show Allocated Items", that is, with allocated trades being
        // hidden. The caption names what the next click will do and not the present state.
        HideAllocatedItems1->setProperty("Tag", 1);
        connect(ClearSelection1, &QAction::triggered, this, [this] { UncheckAll(); });
        connect(ImportTrades1, &QAction::triggered, this, [this] { ImportTrades1Click(); });
        connect(RefreshData1, &QAction::triggered, this, [this] { RefreshData(); });
        connect(HideAllocatedItems1, &QAction::triggered, this,
                [this] { HideAllocatedItems1Click(); });
        Grid->SetRightClickMenu(PopupMenu1);
    } else {
        PopupMenu2 = new QMenu(this);
        PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
        ViewDetail1 = PopupMenu2->addAction(ptaText("View Detail"));
        ViewDetail1->setObjectName(QStringLiteral("ViewDetail1"));
        connect(ViewDetail1, &QAction::triggered, this, [this] { ViewDetail1Click(); });
        Grid->SetRightClickMenu(PopupMenu2);
    }
}

// Gives the tick column its handler and title picture. It looks up the present position each time
// because the columns can be replaced or moved, and it may be called as often as needed.
void TPTASourceFrame::SetUpCheckColumn() {
    const int col = Grid->CurColList.indexOf(QString::number(kCheckAttr));
    if (col < 0)
        return;
    rt::TTreeGrid* grid = Grid->DataGrid;
    grid->Column(col).Handler = std::make_shared<pta_TTickCell>([this](rt::TTreeGridNode* node) {
        // The grid passes its base node type; the cast holds because the rows are added through
        // TFlyNodes.
        auto* row = static_cast<TFlyNodes*>(node);
        if (CellText(row, kCheckAttr) == pta_kDisabled)
            return;
        ToggleRowCheck(row);
    });
    grid->Column(col).Caption.clear();
    grid->Column(col).TitleImage = m_allChecked ? 1 : 0;
    grid->ColumnsChanged();
}

// --- rows ---

TFlyNodes* TPTASourceFrame::Row(const QString& key) const {
    // Keys are stored in lower case by AddRow, so the search ignores case. A record that the
    // filter keeps out has no row and gives null.
    return m_rows.value(key.toLower());
}

int TPTASourceFrame::RowCount() const {
    return Grid->Nodes()->GetCount();
}

TFlyNodes* TPTASourceFrame::RowAt(int index) const {
    return Grid->Nodes()->GetNode(index);
}

// Gives an empty text for a null row or a column that is not shown. An empty text is not the
// disabled marker, so without the tick column a row does not count as disabled here.
QString TPTASourceFrame::CellText(const TFlyNodes* row, int attr) const {
    const int col = Grid->CurColList.indexOf(QString::number(attr));
    return row && col >= 0 ? row->NodeText(col) : QString();
}

// Returns a reference to the mark inside the model's record, which is how ticks outlive the rows
// and are found again by ReloadRows. The row must be in one of the two maps, because a master that
// is not found would be dereferenced as null.
QString& TPTASourceFrame::FlagOf(TFlyNodes* row) const {
    if (TPTATrade* trade = m_trades.value(row))
        return trade->SelectionMark;
    return m_masters.value(row)->SelectionMark;
}

// Looks for a trade first and then for a master; a row in neither map gives 0.
int TPTASourceFrame::StatusOf(TFlyNodes* row) const {
    if (const TPTATrade* trade = m_trades.value(row))
        return trade->AllocationStatus;
    const TPTAMasterRecord* master = m_masters.value(row);
    return master ? master->Status : 0;
}

QString TPTASourceFrame::GetCellText(const TPTATrade* t, int attr) const {
    const TFormatter& f = TFormatter::GetInstance();
    switch (attr) {
        case 0:
            return t->symbol;
        case 3:
            return f.FormatValue(TFormatter::kPrice, t->fillPrice);
        case 4:
            return f.FormatValue(TFormatter::kQuantity, t->fillQty);
        case 5:
            return pta_statusText(t->AllocationStatus, true);
        case 6:
            return t->orderNo;
        case 8:
            return t->tradeNo;
        case 10:
            return t->account;
        case 11:
            return pta_sideText(t->side);
        case 33:
            return t->exeTime;
        case 400:
            return t->Source;
        case 455:
            return t->ReferenceId;
        case kCheckAttr:
            // Trades in status 2 or 3 are already allocated or booked, so they show a greyed box
            // whatever their mark says.
            return t->AllocationStatus == 2 || t->AllocationStatus == 3 ? pta_kDisabled
                                                                        : t->SelectionMark;
        default:
            return {};
    }
}

QString TPTASourceFrame::GetCellText(const TPTAMasterRecord* m, int attr) const {
    const TFormatter& f = TFormatter::GetInstance();
    switch (attr) {
        case 0:
            return m->Symbol;
        case 3:
            return f.FormatValue(TFormatter::kProfileAvgPrice, m->AveragePrice);
        case 4:
            return f.FormatValue(TFormatter::kQuantity, m->Quantity);
        case 5:
            return pta_statusText(m->Status, false);
        case 8:
            return m->AllocationId;
        case 11:
            return pta_orderSideText(m->Side);
        case kCheckAttr:
            // Only a cancelled master is closed to ticking. Status 2 can be booked or unallocated
            // and status 3 can be unbooked, so both stay open.
            return m->Status == 4 ? pta_kDisabled : m->SelectionMark;
        default:
            return {};
    }
}

// Writes the row's cells anew from its record. The row must already be in a map: without a trade
// the record is taken to be a master and is used without a null test.
void TPTASourceFrame::FillRow(TFlyNodes* row) {
    const TPTATrade* trade = m_trades.value(row);
    const TPTAMasterRecord* master = m_masters.value(row);
    for (int c = 0; c < Grid->CurColList.getCount(); ++c) {
        const int attr = Grid->CurColList.getColInfo(c)->attr;
        row->SetNodeText(c, trade ? GetCellText(trade, attr) : GetCellText(master, attr));
    }
}

// Exactly one of trade and master is to be given. The pointers are kept but not owned, so they
// must be dropped before the model's records go away.
void TPTASourceFrame::AddRow(const QString& key, TPTATrade* trade, TPTAMasterRecord* master) {
    TFlyNodes* row = Grid->Nodes()->AddNode(QString());
    m_rows.insert(key.toLower(), row);
    if (trade)
        m_trades.insert(row, trade);
    else
        m_masters.insert(row, master);
    // Must come after the map entry is made, since FillRow finds the record through the maps.
    FillRow(row);
}

bool TPTASourceFrame::MatchesFilter(const TPTAMasterRecord* master) const {
    const int index = cbStatus->currentIndex();
    // Index 1 lets status 2 through and index 2 lets status 3 through. Index 0, or no choice at
    // all, lets everything through, cancelled masters included.
    return index <= 0 || master->Status == index + 1;
}

// The conditions are joined by "and", and an empty field sets no condition. Texts must match as a
// whole, not as a beginning.
bool TPTASourceFrame::MatchesFilter(const TPTATrade* t) const {
    if (m_hideAllocated && (t->AllocationStatus == 2 || t->AllocationStatus == 3))
        return false;
    const int side = cbSide->currentIndex();
    // Choosing Sell gives index 2, which passes side 1 and refuses side 0.
    if (side > 0 && side != t->side + 1)
        return false;
    const QString account = edtAccount->text().trimmed();
    // The account is compared with its case, unlike the three fields below.
    if (!account.isEmpty() && account != t->account)
        return false;
    const auto same = [](const QLineEdit* edit, const QString& value) {
        const QString text = edit->text().trimmed();
        return text.isEmpty() || text.toUpper() == value.toUpper();
    };
    if (!same(edtSymbol, t->symbol) || !same(edtSource, t->Source) ||
        !same(edtBasket, t->ReferenceId))
        return false;
    // A trade without a time of day cannot be shown to lie inside a time range.
    const QTime at = pta_timeOfDay(t->exeTime);
    // Both ends belong to the range, so a trade at exactly the From or the To time stays. A From
    // later than To leaves no trade.
    if (cbFrom->isChecked() && (!at.isValid() || at < dtFrom->time()))
        return false;
    if (cbTo->isChecked() && (!at.isValid() || at > dtTo->time()))
        return false;
    return true;
}

// Rebuilds rows, maps, tick count and intent from the model's records. Ticks are taken over from
// the records' marks, but those that no longer fit are cleared on the way.
void TPTASourceFrame::ReloadRows() {
    TFlyNodes* nodes = Grid->Nodes();
    nodes->BeginUpdate();
    // The maps hold pointers to the rows that are about to be deleted, so they are emptied
    // together with the grid.
    m_rows.clear();
    m_trades.clear();
    m_masters.clear();
    nodes->Clear();
    m_checkedCount = 0;
    m_allChecked = false;
    ResetIntent();
    int intent = -1;
    if (TZUBPTAModel* m = pta_model()) {
        if (m_mode == 0) {
            for (int i = 0; i < m->SourceTrades.Count(); ++i) {
                TPTATrade* trade = m->SourceTrades.At(i);
                if (!MatchesFilter(trade)) {
                    // A record that is filtered out loses its tick. Otherwise it would come back
                    // ticked when the filter is widened, without the user having seen it in
                    // between.
                    trade->SelectionMark = QStringLiteral("0");
                    continue;
                }
                if (trade->SelectionMark == QLatin1String("1")) {
                    // The trade may have been allocated since it was ticked; it can no longer be
                    // chosen, so its tick goes.
                    if (trade->AllocationStatus == 2 || trade->AllocationStatus == 3)
                        trade->SelectionMark = QStringLiteral("0");
                    else
                        ++m_checkedCount;
                }
                // Added after the mark is settled, because AddRow copies the mark into the tick
                // cell.
                AddRow(m->SourceTrades.KeyAt(i), trade, nullptr);
            }
        } else {
            for (int i = 0; i < m->AllocationMasters.Count(); ++i) {
                TPTAMasterRecord* master = m->AllocationMasters.At(i);
                if (!MatchesFilter(master)) {
                    master->SelectionMark = QStringLiteral("0");
                    continue;
                }
                if (master->SelectionMark == QLatin1String("1")) {
                    // The first ticked master decides: status 2 means book (1), another status
                    // means unbook (0). Ticked statuses 2, 3, 2 give intent 1 and a count of 2,
                    // and the middle one loses its tick.
                    if (intent < 0)
                        intent = master->Status == 2 ? 1 : 0;
                    if ((intent == 1 && master->Status == 2) ||
                        (intent == 0 && master->Status == 3))
                        ++m_checkedCount;
                    else
                        master->SelectionMark = QStringLiteral("0");
                }
                AddRow(m->AllocationMasters.KeyAt(i), nullptr, master);
            }
        }
    }
    nodes->EndUpdate();
    m_allChecked = RowCount() == m_checkedCount;
    // Set after the loop because the intent was reset above, and the buttons should change once
    // and not for each row.
    if (m_mode == 1 && m_checkedCount > 0) {
        m_bookIntent = intent;
        ShowIntent();
    }
    // Rows come in the model's order, so a sort the user has chosen is applied to them again.
    if (Grid->NeedSort)
        Grid->SortGrid();
    SetUpCheckColumn();
    Grid->DataGrid->NodesChanged();
}

// --- ticks ---

void TPTASourceFrame::ShowIntent() {
    // The intent is -1 with nothing ticked, 0 for unbook and 1 for book. The button reads "Book"
    // for both -1 and 1, while Unallocate is enabled for 1 alone.
    if (m_mode != 1)
        return;
    btnBook->setText(ptaText(m_bookIntent == 0 ? "Unbook" : "Book"));
    btnUnallocate->setEnabled(m_bookIntent == 1);
}

void TPTASourceFrame::ResetIntent() {
    m_bookIntent = -1;
    ShowIntent();
}

// Writes the mark to the record and to the cell together so the two agree. It does not touch
// m_checkedCount; keeping that right is the caller's task.
void TPTASourceFrame::SetCheck(TFlyNodes* row, const QString& flag) {
    FlagOf(row) = flag;
    const int col = Grid->CurColList.indexOf(QString::number(kCheckAttr));
    if (col >= 0)
        row->SetNodeText(col, flag);
}

// Flips the row's tick, or with force set only ticks it and leaves a ticked row alone. In mode 1 a
// tick must fit the ones already made, because one click of the button either books or unbooks.
void TPTASourceFrame::ToggleRowCheck(TFlyNodes* row, bool force) {
    if (!row || (!m_trades.contains(row) && !m_masters.contains(row)) ||
        CellText(row, kCheckAttr) == pta_kDisabled)
        return;
    const bool ticked = FlagOf(row) == QLatin1String("1");
    // Taking a tick away cannot mix booked and unbooked rows, so the check is skipped for it.
    if (m_mode == 1 && !(ticked && !force)) {
        const int status = StatusOf(row);
        if (m_bookIntent < 0) {
            // The first tick sets the direction: a booked row (status 3) gives unbook, and others
            // give book. After a first row in status 2, ticking one in status 3 is refused.
            m_bookIntent = status == 3 ? 0 : 1;
            ShowIntent();
        } else if ((m_bookIntent == 1 && status == 3) || (m_bookIntent == 0 && status != 3)) {
            pta_warn("Cannot operate on multi-purpose for Book/Unbook!");
            if (m_checkedCount == 0)
                ResetIntent();
            return;
        }
    }
    if (force) {
        if (!ticked) {
            SetCheck(row, QStringLiteral("1"));
            ++m_checkedCount;
        }
    } else if (ticked) {
        SetCheck(row, QStringLiteral("0"));
        --m_checkedCount;
    } else {
        SetCheck(row, QStringLiteral("1"));
        ++m_checkedCount;
    }
    const bool wasAllChecked = m_allChecked;
    // Covers the case of some but not all rows being ticked: taking one tick from five rows leaves
    // 4, so the title's box can no longer show "all".
    if (m_checkedCount > 0 && m_checkedCount < RowCount())
        m_allChecked = false;
    // With the last tick gone the next row may set either direction.
    if (m_checkedCount == 0)
        ResetIntent();
    if (wasAllChecked != m_allChecked)
        SetUpCheckColumn();  // the title's box follows
    Grid->DataGrid->NodesChanged();
}

// Works out count, intent and "all ticked" again from the marks of the rows, for mode 1. It is run
// after bulk changes, where adjusting the figures step by step would be harder to keep right.
void TPTASourceFrame::Recount() {
    if (m_mode != 1)
        return;
    ResetIntent();
    m_checkedCount = 0;
    int intent = -1;
    int enabled = 0;
    for (int i = 0; i < RowCount(); ++i) {
        TFlyNodes* row = RowAt(i);
        if (CellText(row, kCheckAttr) == pta_kDisabled)
            continue;
        // Cancelled rows are left out of the total: with three open rows ticked and one cancelled
        // row, the count is 3 of 3 and the title shows "all".
        ++enabled;
        if (FlagOf(row) != QLatin1String("1"))
            continue;
        const int status = StatusOf(row);
        // The same rule as in ReloadRows, and the two must stay alike, or a reload would keep
        // other ticks than this does.
        if (intent < 0)
            intent = status == 2 ? 1 : 0;
        if ((intent == 1 && status == 2) || (intent == 0 && status == 3))
            ++m_checkedCount;
        else
            SetCheck(row, QStringLiteral("0"));
    }
    m_allChecked = enabled > 0 && m_checkedCount == enabled;
    if (m_checkedCount > 0) {
        m_bookIntent = intent;
        ShowIntent();
    }
}

// Ticks the rows from the top and stops at the first refusal, giving false. With statuses 2, 2, 3
// the first two are ticked, the third brings one warning, and the ticks already made stay.
bool TPTASourceFrame::CheckAll() {
    bool refused = false;
    for (int i = 0; i < RowCount() && !refused; ++i) {
        TFlyNodes* row = RowAt(i);
        if (CellText(row, kCheckAttr) == pta_kDisabled || FlagOf(row) == QLatin1String("1"))
            continue;
        // ToggleRowCheck returns nothing, so a refusal is recognised by the count not having
        // grown.
        const int before = m_checkedCount;
        ToggleRowCheck(row, true);
        refused = m_checkedCount == before;
    }
    Recount();
    SetUpCheckColumn();
    Grid->DataGrid->NodesChanged();
    return !refused;
}

void TPTASourceFrame::UncheckAll() {
    for (int i = 0; i < RowCount(); ++i) {
        TFlyNodes* row = RowAt(i);
        // The mark is cleared on disabled rows too, but their cell is left alone, because SetCheck
        // would overwrite the marker and make the row tickable.
        FlagOf(row) = QStringLiteral("0");
        if (CellText(row, kCheckAttr) != pta_kDisabled)
            SetCheck(row, QStringLiteral("0"));
    }
    m_checkedCount = 0;
    m_allChecked = false;
    if (m_mode == 1)
        Recount();
    SetUpCheckColumn();
    Grid->DataGrid->NodesChanged();
}

// A press on the tick column's title ticks or unticks the rows; on another title it sorts by that
// column.
void TPTASourceFrame::TitleClick(int col) {
    const PColinfo column = Grid->CurColList.getColInfo(col);
    if (!column)
        return;
    if (column->attr != kCheckAttr) {
        Grid->DataGridSort(col);
        SetUpCheckColumn();
        return;
    }
    if (RowCount() == 0)
        return;
    // Flipped before the work is done. In mode 1 the recount inside CheckAll can set it back to
    // false when a row was refused.
    m_allChecked = !m_allChecked;
    if (m_allChecked)
        CheckAll();
    else
        UncheckAll();
}

// Collects the ticked rows in grid order, reading the records' marks and not the cells. Each entry
// has either a trade or a master, with its trade number or allocation ID as the key.
QList<TPTASourceFrame::Checked> TPTASourceFrame::GetCheckedRecords() const {
    QList<Checked> list;
    for (int i = 0; i < RowCount(); ++i) {
        TFlyNodes* row = RowAt(i);
        if (FlagOf(row) != QLatin1String("1"))
            continue;
        Checked entry;
        entry.trade = m_trades.value(row);
        entry.master = m_masters.value(row);
        entry.key = entry.trade ? entry.trade->tradeNo : entry.master->AllocationId;
        list << entry;
    }
    return list;
}

// --- actions ---

bool TPTASourceFrame::CanAllocate() const {
    // For mode 0, since the entries' trade pointers are used without a test. Comparing each trade
    // with the one before it is enough, because the loop ends at the first difference.
    const QList<Checked> ticked = GetCheckedRecords();
    if (ticked.isEmpty()) {
        pta_warn("Please select trade(s) for allocation!");
        return false;
    }
    const TPTATrade* previous = nullptr;
    for (const Checked& entry : ticked) {
        // When the trade before has no symbol, the symbols of the pair are not compared; the side
        // still is.
        if (previous && !previous->symbol.isEmpty() && entry.trade->symbol != previous->symbol) {
            pta_warn("Cannot allocate trade(s) on multiple symbols!");
            return false;
        }
        if (previous && entry.trade->side != previous->side) {
            pta_warn("Cannot allocate trade(s) on multiple sides");
            return false;
        }
        previous = entry.trade;
    }
    return true;
}

// For mode 1, since it reads the entries' masters. With nothing ticked it gives true, but the
// button is disabled in that state.
bool TPTASourceFrame::CanUnallocate() const {
    for (const Checked& entry : GetCheckedRecords())
        if (entry.master->Status != 2) {
            pta_warn("Only trade(s) in allocation state can be unallocate!");
            return false;
        }
    return true;
}

// Only the trades are checked here. Ticked masters already agree, because ToggleRowCheck refuses a
// mixture. The callback receives the frame and can read the ticked records from it.
void TPTASourceFrame::MainActionClick() {
    if (m_mode == 0 && !CanAllocate())
        return;
    if (OnMainAction)
        OnMainAction(this);
}

void TPTASourceFrame::UnallocateClick() {
    if (!CanUnallocate())
        return;
    if (OnUnallocate)
        OnUnallocate(this);
}

// Does not rebuild the rows itself; that is left to the refresh callback registered in the
// constructor.
void TPTASourceFrame::RefreshData() {
    if (TZUBPTAModel* m = pta_model())
        m->Refresh();
}

void TPTASourceFrame::ClearFilter() {
    edtAccount->clear();
    edtSymbol->clear();
    edtSource->clear();
    edtBasket->clear();
    // Neither clear() nor setChecked() sets off the signals connected in BuildBar. So the time
    // fields are disabled by hand below, and one reload at the end covers all the changes.
    cbFrom->setChecked(false);
    cbTo->setChecked(false);
    dtFrom->setEnabled(false);
    dtTo->setEnabled(false);
    ReloadRows();
}

void TPTASourceFrame::NormaliseSymbol() {
    QString text = edtSymbol->text().trimmed();
    int number = 0;
    // Numbers shorter than five characters get leading zeros: "700" becomes "00700", while "12345"
    // and a symbol with letters stay as they are. This comes before the mapping, which is then
    // asked for the padded form.
    if (rt::TryStrToInt(text, number) && text.size() < 5)
        text = text.rightJustified(5, u'0');
    if (TConvertSymbolMgr* map = TConvertSymbolMgr::SymbolMapCtrl())
        text = map->GetSymbol(text);
    edtSymbol->setText(text);
}

// Switches between hiding and showing allocated trades. The tag, the caption and m_hideAllocated
// are changed together and must stay in step.
void TPTASourceFrame::HideAllocatedItems1Click() {
    if (HideAllocatedItems1->property("Tag").toInt() == 1) {
        HideAllocatedItems1->setProperty("Tag", 0);
        HideAllocatedItems1->setText(ptaText("Hide Allocated Items"));
        m_hideAllocated = false;
    } else {
        HideAllocatedItems1->setProperty("Tag", 1);
        HideAllocatedItems1->setText(ptaText("Show Allocated Items"));
        m_hideAllocated = true;
    }
    ReloadRows();
}

// In mode 1 opens the detail view; in mode 0 the text of the clicked cell becomes the filter for
// its column. Account, symbol, source and basket can be used this way.
void TPTASourceFrame::GridDblClick(const QPoint& pos) {
    if (m_mode == 1) {
        ViewDetail1Click();
        return;
    }
    const QPoint cell = Grid->DataGrid->MouseToCell(pos);
    const PColinfo column = Grid->CurColList.getColInfo(cell.x());
    auto* row = static_cast<TFlyNodes*>(Grid->DataGrid->GetNodeAtRow(cell.y()));
    // Row 0 is the title row, so a double click there, or outside the cells, changes no filter.
    if (!column || !row || cell.y() <= 0)
        return;
    // Taken as a copy, because the reload at the end deletes the row it came from.
    const QString text = row->NodeText(cell.x());
    switch (column->attr) {
        case 10:
            edtAccount->setText(text);
            break;
        case 0:
            edtSymbol->setText(text);
            break;
        case 400:
            edtSource->setText(text);
            break;
        case 455:
            edtBasket->setText(text);
            break;
        default:
            return;
    }
    // Needed because setText does not emit editingFinished. For the same reason NormaliseSymbol is
    // not run, and the symbol is used just as the grid shows it.
    ReloadRows();
}

void TPTASourceFrame::ImportTrades1Click() {
    const QString path = PTAViews::PromptImportFile(this);
    if (!path.isEmpty())
        ImportTradesFrom(path);
}

// Takes the lines one by one: a bad line is logged and skipped, and the good ones are still
// imported. The checks go from the fields to the numbers, then to duplicates and last to the
// account.
void TPTASourceFrame::ImportTradesFrom(const QString& path) {
    const QStringList lines = PTAViews::ReadImportLines(path);
    TZUBPTAModel* m = pta_model();
    TAccountModel* accounts = TAccountModel::GetInstance();
    int imported = 0;
    // The first line is the heading and does not count: four lines give a total of 3. The lower
    // limit of 0 is for an empty list, which would otherwise give -1.
    const int total = std::max(0, int(lines.size()) - 1);
    Grid->Nodes()->BeginUpdate();
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList fields = PTAAllocation::SplitRawTradeLine(lines[i]);
        const QString joined = rt::joinCommaText(fields);
        PTAAllocation::RawTrade raw;
        const PTAAllocation::RawTradeResult result = PTAAllocation::ParseRawTrade(fields, raw);
        if (result == PTAAllocation::RawTradeResult::TooFewFields) {
            zubLogMsg(QStringLiteral("Cannot import raw trade due to invalid fields: ") + joined,
                      zubLogError);
            continue;
        }
        if (result == PTAAllocation::RawTradeResult::BadNumber) {
            zubLogMsg(QStringLiteral("Cannot import raw trade due to invalid quantity or price: ") +
                          joined,
                      zubLogError);
            continue;
        }
        // A missing model ends here as well, so the code below can use m without testing it.
        if (!m || m->SourceTrades.Contains(raw.tradeNo)) {
            zubLogMsg(QStringLiteral("Cannot import duplicate trade number: ") + raw.tradeNo,
                      zubLogError);
            continue;
        }
        // A file is outside input: it may only bring trades of accounts this user may trade.
        const bool accessible =
            accounts && accounts->CanAccessAccount(raw.account) &&
            (accounts->GetAccount(raw.account) || accounts->GetAccountInfo(raw.account));
        if (!accessible) {
            zubLogMsg(
                QStringLiteral("Cannot import raw trade of an account not accessible: ") + joined,
                zubLogError);
            continue;
        }
        TPTATrade* trade = m->AddImportedTrade(raw);
        if (!trade)
            continue;
        zubLogMsg(QStringLiteral("Trade imported: ") + joined, zubLogInfo);
        // A time that cannot be read is logged but does not stop the import: the trade has already
        // been added and still counts as imported.
        if (!raw.exeTime.isValid()) {
            zubLogMsg(
                QStringLiteral("Cannot convert import trade's ExeTime format: ") + raw.exeTimeField,
                zubLogError);
            zubLogMsg(QStringLiteral("'%1' is not a valid date and time").arg(raw.exeTimeField),
                      zubLogError);
        }
        ++imported;
        // A trade that the present filter keeps out is in the model and is counted, but gets no
        // row until the filter lets it through.
        if (MatchesFilter(trade))
            AddRow(trade->tradeNo, trade, nullptr);
    }
    Grid->Nodes()->EndUpdate();
    m_allChecked = RowCount() == m_checkedCount;
    Grid->DataGrid->NodesChanged();
    // With a total of 3, three imported lines give the plain message, two give the warning about
    // failures, and none gives the error. An unreadable file has no lines and also ends in the
    // error.
    if (!lines.isEmpty() && imported == total)
        pta_inform("Raw trade(s) imported!");
    else if (imported > 0)
        pta_warn("Raw trade(s) imported done, but some of them are failed!");
    else
        KX2MessageDlg(ptaText("Raw trade(s) failed to import!"), rt::mtError, rt::mbOK, 0);
}

// Works on the selected row and not on the ticked ones, and accepts exactly one.
void TPTASourceFrame::ViewDetail1Click() {
    const QList<rt::TTreeGridNode*> selected = Grid->DataGrid->SelectedNodes();
    QList<TFlyNodes*> rows;
    for (rt::TTreeGridNode* node : selected)
        rows << static_cast<TFlyNodes*>(node);
    // With no selection the grid's current row is used, if there is one.
    if (rows.isEmpty())
        if (auto* current = static_cast<TFlyNodes*>(Grid->DataGrid->Selected()))
            rows << current;
    if (rows.isEmpty()) {
        pta_warn("Please select a record for detail view!");
        return;
    }
    if (rows.size() > 1) {
        pta_warn("Cannot view on multiple records!");
        return;
    }
    const TPTAMasterRecord* master = m_masters.value(rows.first());
    if (!master)
        return;
    auto* frame = new TPTADetailFr;
    // The frame keeps a copy of the ID and not the master, so a refresh while the dialog is open
    // can replace the records without harming it.
    frame->LoadAllocation(master->AllocationId);
    // The dialog takes over the frame, and the unique_ptr deletes both once RunDialog returns.
    std::unique_ptr<QDialog> dialog(PTAViews::MakeDialog(
        frame, QStringLiteral("%1 - %2").arg(ptaText("Allocation Detail"), master->AllocationId)));
    dialog->setObjectName(QStringLiteral("PTADetailDialog"));
    PTAViews::RunDialog(*dialog);
}

void TPTASourceFrame::ExportBookedOrders() {
    Export(false);
}

void TPTASourceFrame::ExportBookedTrades() {
    Export(true);
}

// Writes the model's allocation orders or trades, whatever the grid's filter and ticks are. Rows
// are built in memory first, so the user is asked for a file name only when there is something to
// write.
void TPTASourceFrame::Export(bool trades) {
    TZUBPTAModel* m = pta_model();
    if (!m || (trades ? m->AllocationTrades.IsEmpty() : m->AllocationOrders.IsEmpty())) {
        pta_warn("No data for export!");
        return;
    }
    using PTAAllocation::CsvText;
    const TFormatter& f = TFormatter::GetInstance();
    // Keeps a formatted number in one field: a quantity shown as 1,000 would otherwise be split at
    // its comma.
    const auto quoted = [](const QString& text) { return u'"' + text + u'"'; };
    QStringList lines;
    if (!trades) {
        lines << QStringLiteral(
            "OrderDate,OrderID,Account,Exchange,Symbol,Buy/Sell,Quantity,"
            "AvPrice,TradeCount,TimeUpdated");
        for (int i = 0; i < m->AllocationOrders.Count(); ++i) {
            const TPTAMasterRecord* o = m->AllocationOrders.At(i);
            // Status 4 is a cancelled order and is left out.
            if (o->Status == 4)
                continue;
            // The exchange is looked up by symbol; when the symbol is not found the field stays
            // empty and the order is still written.
            const TRecordServices::SymbolItem image =
                TRecordServices::Instance().SymbolOfStatic(o->Symbol);
            const QString exchange = image.has() ? image.item->getValue(20) : QString();
            lines << QStringList{o->AllocationDate.toString(QStringLiteral("yyyyMMdd")),
                                 CsvText(o->OrderId),
                                 CsvText(o->Account),
                                 CsvText(exchange),
                                 CsvText(o->Symbol),
                                 pta_sideLetter(o->Side),
                                 quoted(f.FormatValue(TFormatter::kQuantity, o->Quantity)),
                                 quoted(f.FormatValue(TFormatter::kAvgPrice, o->AveragePrice)),
                                 QString::number(o->TradeCount),
                                 o->TimeCreated.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}
                         .join(u',');
        }
    } else {
        lines << QStringLiteral(
            "OrderDate,OrderID,TradeID,ReferenceID,ExecutionID,Account,"
            "Exchange,Symbol,Buy/Sell,Quantity,ExePrice,AvPrice,User_No,"
            "Source,TimeUpdated");
        for (int i = 0; i < m->AllocationTrades.Count(); ++i) {
            const TPTATrade* t = m->AllocationTrades.At(i);
            if (t->AllocationStatus == 4)
                continue;
            lines << QStringList{t->AllocationDate.toString(QStringLiteral("yyyyMMdd")),
                                 CsvText(t->AllocationOrderId),
                                 CsvText(t->TradeId),
                                 CsvText(t->ReferenceId),
                                 CsvText(t->tradeNo),
                                 CsvText(t->account),
                                 CsvText(t->exchange),
                                 CsvText(t->symbol),
                                 pta_sideLetter(t->side),
                                 quoted(f.FormatValue(TFormatter::kQuantity, t->fillQty)),
                                 quoted(f.FormatValue(TFormatter::kPrice, t->fillPrice)),
                                 quoted(f.FormatValue(TFormatter::kAvgPrice, t->AveragePrice)),
                                 CsvText(t->user),
                                 CsvText(t->Source),
                                 t->TimeCreated.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}
                         .join(u',');
        }
    }
    // The heading is the only line when every record was cancelled, and a file with nothing but a
    // heading is not written.
    if (lines.size() == 1) {
        pta_warn("No data for export!");
        return;
    }
    rt::SaveDialogRequest request;
    request.parent = this;
    // The suggested name is the prefix, a 14-digit time stamp, an underscore and the login ID.
    // Without a session it ends at the underscore.
    request.fileName = (trades ? QStringLiteral("TradeBooked_") : QStringLiteral("OrderBooked_")) +
                       rt::Clock::now().toString(QStringLiteral("yyyyMMddHHmmss_")) +
                       pta_fileUser();
    request.defaultExt = QStringLiteral("csv");
    request.filter = QStringLiteral("(*.csv) ") +
                     rt::moduleText(QStringLiteral("Comma Delimited File")) +
                     QStringLiteral("|*.csv");
    request.overwritePrompt = true;
    // The path is kept as chosen: on a case-sensitive file system an upper-cased path is
    // another file, or a folder that does not exist.
    const QString path = rt::PromptSaveFile(request);
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failure leaves
    // an existing file of that name as it was.
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding, so names
        // outside ASCII are read correctly.
        file.write("\xEF\xBB\xBF");
        file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        // The results of the two writes need no test of their own, because commit() fails when a
        // write before it has failed.
        written = file.commit();
    }
    if (!written) {
        KX2MessageDlg(ptaText("Cannot write the export file: ") + path, rt::mtError, rt::mbOK, 0);
        return;
    }
    pta_inform("Data exported successfully!");
}

// --- layout and colours ---

QString TPTASourceFrame::GetLayoutText() {
    return Grid->GetGridLayout();
}

// Restores the grid's saved layout and then builds the column list again from its ColList entry.
// Order, width and alignment come from the saved text, but the captions are taken from CaptionOf,
// so they are in the present language.
void TPTASourceFrame::SetLayoutText(const QString& text) {
    Grid->SetGridLayout(text);
    rt::TStringList pairs;
    pairs.SetCommaText(text);
    const QString saved = pairs.Values(QStringLiteral("ColList"));
    if (!saved.isEmpty()) {
        TcolList read;
        read.ReadObjectsFromString(saved);
        TcolList rebuilt;
        for (int i = 0; i < read.getCount(); ++i) {
            const PColinfo c = read.getColInfo(i);
            bool known = false;
            for (int k = 0; k < m_columns.getCount(); ++k)
                known = known || m_columns.getColInfo(k)->attr == c->attr;
            // A saved column whose attribute is not among this grid's columns is left out, since
            // no cell text could be made for it.
            if (!known)
                continue;
            rebuilt.AddColumn(c->attr, CaptionOf(c->attr), c->alignment, c->width, c->precision,
                              c->ColStyle);
        }
        // If no saved column is usable the present ones stay, so the grid is not left without
        // columns.
        if (rebuilt.getCount() > 0) {
            m_columns.Assign(rebuilt);
            Grid->SetColumnLists(&m_columns, &m_columns);
            Grid->SetDataGridStructColAttr(8);
        }
    }
    SetUpCheckColumn();
    // Cell texts are stored by column position, so the rows must be filled again once the columns
    // have changed.
    ReloadRows();
}

void TPTASourceFrame::FocusGrid() {
    // A hidden grid is passed over, so the focus is not given to a widget the user cannot see.
    if (Grid->DataGrid->isVisible())
        Grid->DataGrid->setFocus();
}

void TPTASourceFrame::ColourUpdate() {
    PTAViews::ApplyBarColours(this);
}
