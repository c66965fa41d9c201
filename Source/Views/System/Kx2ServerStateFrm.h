#pragma once

#include "rtLanguageModule.h"

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include "RegionList.h"

#include <QHash>

#include <memory>
#include <vector>

class QTableWidget;
class TPingInfo;
class TPingList;
class TSocketInstance;

// What the connection handling fires on CID_SERVERSTATE for one socket.
struct TServerStateCallbackItem {
    QString name;     // the socket's display name (its service name when it has none)
    QString address;  // host ":" port
    QString alias;
    int state = 0;    // 0 connected, 1 disconnected
    QString GetKey() const { return QStringLiteral("%1_%2").arg(name, address); }
};

// The "Server Status" view (Tools menu): one row per server connection of the session with
// its state, green "Connected" or red "Disconnected", kept live from the connection
// handling. A socket moved to another address gets a row of its own until the next rebuild
// (CID_SWITCHSERVERUPDATE), which shows only the current sockets.
class TKx2ServerStateFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2ServerStateFrm(QWidget* owner = nullptr);
    ~TKx2ServerStateFrm() override;

    QString GetFrameName() const override { return QStringLiteral("svrStateWindow"); }
    int GetFrameCategory() const override { return 9; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override { return QStringLiteral("Server Status"); }
    QString GetTitleCaption() const override {
        return rt::moduleText(QStringLiteral("Server Status"));
    }
    QRect GetDefaultSize() const override;
    TFrameKx2Base* Clone() override;

    void ReceiveUpdate(TObjectRef item);
    void RefreshUI();
    void ClearDisplayData();
    void InitUI();
    void ProcessSocketInstance(TSocketInstance* socket);
    void UpdateServerState(const TServerStateCallbackItem& item);
    void updateColor();

    // The network test of the title bar (i-Mode, with several servers to choose from).
    QList<TZubButton*> GetZubButton() override;
    void handleZubBtnClick();
    void initialRegionLanguageModule();
    void initialPingInfoList();
    const TPingList* PingList() const { return m_pingList.get(); }
    // Kind 0 price server, 1 depth server, 2 the server section itself.
    QString GetSectionNameByid(const QString& id, int kind) const;
    void GetServerIPPortByid(const QString& id, int kind, QString& host, int& port) const;
    void HandleSwitchConnection(const QString& id);
    void HandleSwitchVendorDDS(const QString& key);

    QTableWidget* grid = nullptr;
    // Row (1-based, as the grid's first row holds the titles) by key.
    int RowOf(const QString& key) const { return m_rows.value(key, -1); }
    QString StateText(const QString& key) const;

private:
    void setRow(int row, const QString& caption, bool connected);
    QColor stateColour(bool connected) const;

    QHash<QString, int> m_rows;
    TNotifyHandle m_stateHandle, m_switchHandle, m_colorHandle;
    TRegionLanguageModule m_regionModule;
    std::unique_ptr<TPingList> m_pingList;
    std::vector<std::unique_ptr<TPingInfo>> m_pings;
    TZubButton* m_testButton = nullptr;
};
