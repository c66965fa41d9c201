/*
 * Shows the shared list of stored orders in a grid under a bar with two buttons. The constructor
 * only builds the widgets; Clone makes a working window by setting its colours and font and then
 * calling CreateView, which fills the grid and follows the list. A button press goes to the grid,
 * and the grid hands the chosen row back through OnStoreBookAction to the control that acts on it.
 * The window is registered with the list under its own address, so that entry has to be gone
 * before the window is.
 */
#include "Kx2StoreBookView.h"

#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "ResourceMan.h"
#include "StoreBookControl.h"
#include "StoreBookView.h"
#include "StoredOrderList.h"
#include "UserConfigMgr.h"
#include "eButton.h"
#include "rtColor.h"
#include "rtDialogs.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using Fennick::TeButton;

namespace {

// CLIENT APP NewCategoryStyle, read once when first asked: units register long before the
// preferences are loaded.
bool storeBookCategoryStyle() {
    // A change of the preference during the run is not seen here, so the group index and the menu
    // index, which both ask this function, cannot disagree with each other.
    static const bool on =
        TUserConfigMgr::GetInstance().GetBooleanValue("CLIENT APP", "NewCategoryStyle");
    return on;
}

// Hands over a factory and not a frame: this runs during static initialisation, when there is no
// QApplication yet and a widget could not be built.
struct RegisterStoreBook {
    RegisterStoreBook() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2StoreBookFrm); });
    }
} registerStoreBook;

// The English text is the lookup key and the language is read on each call. Button captions are
// set once in the constructor and keep the language of that moment, while the menu caption is
// looked up again whenever it is asked for.
QString storeBookText(const char* text) {
    return TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(text),
        TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

TeButton* storeBookButton(QWidget* parent, const char* name, const char* caption,
                          rt::TColor colour) {
    auto* b = new TeButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(storeBookText(caption));
    b->setFixedSize(75, 30);
    b->setAutoDefault(false);
    QFont f = b->font();
    f.setPixelSize(13);
    f.setBold(true);
    b->setFont(f);
    b->SetFontColor(colour);
    return b;
}

}  // namespace

TKx2StoreBookFrm::TKx2StoreBookFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2StoreBookFrm"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    BtnPanel = new QFrame(this);
    BtnPanel->setObjectName(QStringLiteral("BtnPanel"));
    BtnPanel->setFixedHeight(41);
    auto* buttons = new QHBoxLayout(BtnPanel);
    buttons->setContentsMargins(6, 5, 6, 5);
    bSubmit = storeBookButton(BtnPanel, "bSubmit", "Submit", rt::clGreen);
    bDelete = storeBookButton(BtnPanel, "bDelete", "Delete", rt::clNavy);
    buttons->addWidget(bSubmit);
    buttons->addWidget(bDelete);
    buttons->addStretch(1);
    outer->addWidget(BtnPanel);
    GridPanel = new QFrame(this);
    GridPanel->setObjectName(QStringLiteral("GridPanel"));
    auto* gridLayout = new QVBoxLayout(GridPanel);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    Grid = new TStoreBookGridView(GridPanel);
    gridLayout->addWidget(Grid);
    outer->addWidget(GridPanel, 1);
    connect(bSubmit, &QPushButton::clicked, this, [this] { bSubmitClick(); });
    connect(bDelete, &QPushButton::clicked, this, [this] { bDeleteClick(); });
}

TKx2StoreBookFrm::~TKx2StoreBookFrm() {
    // Only CreateView sets m_list, so a frame that never went through it has nothing to undo. The
    // list's callback captures this window; left registered, it would call into a destroyed
    // object.
    if (m_list)
        m_list->RemoveSTORECallBack(TObjectRef(this));
}

int TKx2StoreBookFrm::GetFrameGroupIndex() const {
    return storeBookCategoryStyle() ? 3 : 2;
}

int TKx2StoreBookFrm::GetFrameMenuItemIndex() const {
    return storeBookCategoryStyle() ? 21 : 14;
}

QString TKx2StoreBookFrm::GetMenuCaption() const {
    return storeBookText("Store Book");
}

bool TKx2StoreBookFrm::GetIsVisible() const {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    // The session is tested before it is asked for the entitlement, so the frame stays hidden
    // while no session exists.
    return TKx2ApplicationProfile::GetInstance().Mode == 0 && session &&
           session->CheckEntitlement(GetRequireEntitlement());
}

QByteArray TKx2StoreBookFrm::GetLayoutData() {
    LayoutData = Grid->GetColumnWidths().toLatin1();
    return LayoutData;
}

void TKx2StoreBookFrm::SetLayoutData(const QByteArray& data) {
    LayoutData = data;
    Grid->SetColumnWidths(QString::fromLatin1(data));
}

TFrameKx2Base* TKx2StoreBookFrm::Clone() {
    auto* view = new TKx2StoreBookFrm;
    view->InitializeColor();
    view->InitializeFont();
    view->CreateView(TStoredOrderList::GetInstance());
    return view;
}

void TKx2StoreBookFrm::CreateView(TStoredOrderList* list) {
    Grid->DefineColumns();
    Grid->BuildColumns();
    Grid->ClearRows();
    // The saved widths are written with the layout but not read back.
    Grid->RestoreWidths = false;
    // The result tells the grid whether the action was carried out: false when there is no control
    // or the control refused. A message is raised only for a refused action 0 that left a text in
    // LastError; other refusals stay silent.
    Grid->OnStoreBookAction = [this](const std::shared_ptr<TStoredData>& item, int action) {
        TStoreBookControl* control = TStoreBookControl::GetInstance();
        if (!control)
            return false;
        if (control->OnActionTaken(item, action))
            return true;
        // A stored order that did not go stays in the book; the user is told why.
        if (action == 0 && !control->LastError.isEmpty()) {
            rt::DialogRequest request;
            request.caption = storeBookText("Store Book");
            request.text = control->LastError;
            request.type = rt::mtError;
            request.buttons = rt::mbOK;
            request.parent = this;
            rt::ShowDialog(request);
        }
        return false;
    };
    OnColorUpdate();
    // CreateView can run again with another list. The old registration goes before m_list is
    // overwritten, because afterwards nothing would know which list still holds the callback.
    if (m_list)
        m_list->RemoveSTORECallBack(TObjectRef(this));
    m_list = list;
    // The rows are filled before the callback is registered, so a notice finds a complete grid.
    // The list may be null: then no callback is registered and the destructor has nothing to
    // remove.
    Grid->Fill(list);
    if (list)
        list->RegisterAllSTORE(
            [this](TObjectRef event, TObjectRef) { Grid->StoreChanged(event.as<TStoredData>()); },
            TObjectRef(this));
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        m_colours = hub->ListenChannel(
            kx2cid::COLORUPDATE, [this](TObjectRef, TObjectRef) { OnColorUpdate(); }, this);
}

void TKx2StoreBookFrm::OnColorUpdate() {
    InitializeColor();
    applyBackColor(this, BackColor);
    applyBackColor(BtnPanel, BackColor);
    applyBackColor(GridPanel, BackColor);
    // Submit in green and Delete in navy, where those read on the scheme's button face.
    const struct {
        TeButton* button;
        rt::TColor caption;
    } buttons[] = {{bSubmit, rt::clGreen}, {bDelete, rt::clNavy}};
    for (const auto& b : buttons) {
        b.button->SetColor(ButtonBackColor);
        b.button->SetFontColor(rt::ReadableInk(b.caption, ButtonBackColor, ButtonFontColor));
    }
    Grid->ApplyColors();
}

void TKx2StoreBookFrm::bSubmitClick() {
    Grid->SubmitSelected();
}

void TKx2StoreBookFrm::bDeleteClick() {
    Grid->DeleteSelected();
}
