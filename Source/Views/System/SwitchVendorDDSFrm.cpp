/*
 * Lets the user pick the price-feed server by hand in a small dialog. The factory registered at
 * start-up makes the frame, and Clone makes the copy that holds the server test list. A choice in
 * that list comes back through OnKeySelected to OnServerChosen, which passes the key to the vendor
 * network model and closes the frame.
 */
#include "SwitchVendorDDSFrm.h"

#include "Kx2BaseSessionModel.h"
#include "Kx2FunctionRegistry.h"
#include "MarketViewSupport.h"
#include "NetworkTest.h"
#include "VendorDDSNetworkModel.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Constructing the object below registers the factory during static initialisation, so no other
// code has to call it.
struct RegisterSwitchVendorDDS {
    RegisterSwitchVendorDDS() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            9, [] { return static_cast<TFrameKx2Base*>(new TSwitchVendorDDSFrm); });
    }
} registerSwitchVendorDDS;

}  // namespace

TSwitchVendorDDSFrm::TSwitchVendorDDSFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("SwitchVendorDDSFrm"));
}

int TSwitchVendorDDSFrm::GetFrameGroupIndex() const {
    return MarketViewSupport::styled(2, 1);
}

int TSwitchVendorDDSFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::styled(8, 6);
}

QString TSwitchVendorDDSFrm::GetMenuCaption() const {
    return MarketViewSupport::caption("Res_SwitchVendorDDS");
}

bool TSwitchVendorDDSFrm::GetIsVisible() const {
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->HasMultipleDDSServers();
}

TFrameKx2Base* TSwitchVendorDDSFrm::Clone() {
    auto* view = new TSwitchVendorDDSFrm;
    view->CreateTestFrame();
    return view;
}

void TSwitchVendorDDSFrm::CreateTestFrame() {
    TVendorDDSNetworkModel* vendors = TVendorDDSNetworkModel::GetInstance();
    // Without the model there are no targets to list, and a second call must not add a second list
    // and layout.
    if (!vendors || TestFrame)
        return;
    TestFrame = new TVendorDDSNetworkTest(this, &vendors->Targets());
    TestFrame->OnKeySelected = [this](const QString& key) { OnServerChosen(key); };
    // Cancel closes the host window, which sits further up than the test frame looks.
    connect(TestFrame->btnCancel, &QPushButton::clicked, this, [this] { Close(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TestFrame);
}

void TSwitchVendorDDSFrm::OnServerChosen(const QString& key) {
    if (TVendorDDSNetworkModel* vendors = TVendorDDSNetworkModel::GetInstance())
        vendors->ChooseByHand(key, this);
    Close();
}
