/*
 * Runs one shared picker dialog around a hosted account list frame. A static initializer installs
 * the browse callback: it fetches the instance, which is built on first use and readied on each
 * call, runs it modally, copies the chosen account out and unloads the frame. The dialog object
 * itself lives on between picks until ResetInstance drops it.
 */
#include "AcctListView.h"

#include "AcctEdit.h"
#include "EntrySettings.h"
#include "Kx2AccountListViewFrm.h"
#include "Kx2ApplicationProfile.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

#include <memory>

namespace {

// The account fields' browse button opens this picker.
const bool accountBrowseBound = [] {
    TAccountEdit::BrowseAccount = [](QString& account) {
        TAccountListView& picker = TAccountListView::GetInstance();
        const bool accepted = picker.exec() == QDialog::Accepted;
        // A cancelled pick leaves the caller's string untouched. The selection is read before
        // UnloadFrame, which runs after either outcome.
        if (accepted)
            account = picker.GetAccountSelected();
        picker.UnloadFrame();
        return accepted;
    };
    return true;
}();
// A function-local static is built on first call, so the holder is ready whatever order static
// objects of other units are built in.
std::unique_ptr<TAccountListView>& picker() {
    static std::unique_ptr<TAccountListView> instance;
    return instance;
}

QWidget* mainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("TFormMain"))
            return widget;
    }
    return nullptr;
}
}  // namespace

TAccountListView::TAccountListView() {
    setObjectName(QStringLiteral("AccountListView"));
    setWindowTitle(QStringLiteral("Account Explorer"));
    if (EntrySettings::preferenceOn(QStringLiteral("DockMode")))
        setWindowFlag(Qt::Tool);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frame = new TKx2AccountListViewFrm(this);
    m_frame->InitialUI();
    m_frame->initializeFrame(true);
    m_frame->RegisterCallback();
    m_frame->updateColor();
    m_frame->updateFont();
    m_frame->OnLoading = [this](QObject* owner, bool loading) { ResetCaption(owner, loading); };
    layout->addWidget(m_frame);
    resize(qMax(width(), m_frame->width()), qMax(height(), m_frame->height()));
    // Only a maximized main window is centred on. With an area of 1920 x 1040 at 0,0 and a dialog
    // of 600 x 400 the centres are 959,519 and 299,199, so the dialog moves to 660,320.
    if (QWidget* main = mainWindow(); main && main->isMaximized() && main->screen()) {
        const QRect area = main->screen()->availableGeometry();
        move(area.center() - rect().center());
    }
}

TAccountListView& TAccountListView::GetInstance() {
    if (!picker())
        picker().reset(new TAccountListView());
    TAccountListView& view = *picker();
    // Without the preference each pick starts with an empty entry; with it the text typed last
    // time stays.
    if (!EntrySettings::preferenceOn(QStringLiteral("AcctExplorerFilterMode")))
        view.m_frame->edtAccountEntry->clear();
    view.m_frame->comboUserSelectChange();
    return view;
}

bool TAccountListView::HasInstance() {
    return picker() != nullptr;
}

TAccountListView* TAccountListView::Existing() {
    return picker().get();
}

void TAccountListView::ResetInstance() {
    picker().reset();
}

QString TAccountListView::GetAccountSelected() const {
    return m_frame ? m_frame->SelectedAccount() : QString();
}

void TAccountListView::RefreshData() {
    if (m_frame)
        m_frame->RefreshData();
}

void TAccountListView::UnloadFrame() {
    try {
        if (m_frame)
            m_frame->UnloadFrame();
    } catch (...) {
        // Releasing after a pick must never disturb the field that asked.
    }
}

void TAccountListView::ResetCaption(QObject*, bool loading) {
    const bool dbMode = TKx2ApplicationProfile::GetInstance().Mode == 0;
    setWindowTitle(loading && dbMode ? QStringLiteral("Account Explorer(loading...)")
                                     : QStringLiteral("Account Explorer"));
}
