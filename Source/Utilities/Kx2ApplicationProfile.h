#pragma once

#include "rtDateUtils.h"

#include <QString>
#include <QStringList>

#include <memory>

class TKeyStringList;

// The process-wide view of the application section "CLIENT APP" (read through the preference
// store, so a user's [Preference] value of the same key wins). It decides the connection mode,
// opens the logs and keeps the switches that views and models read directly. Keys are read
// once, at creation.
class TKx2ApplicationProfile {
public:
    static TKx2ApplicationProfile& GetInstance();
    // Replaces the process-wide profile (tests; nullptr forgets it).
    static void SetInstance(std::unique_ptr<TKx2ApplicationProfile> profile);

    TKx2ApplicationProfile();

    QString getValue(const QString& section, const QString& key) const;
    bool getBoolValue(const QString& section, const QString& key) const;

    void SetAccountLoginType(int type);
    bool GetIsMasterLogin() const;
    bool GetIsPureIMode() const;
    int ProductCode() const { return ProductCodeBase + ProductCodeKind; }  // "pCode" of orders

    // The log file name of a pattern for a day ("%YYYY%", "%MM%", "%DD%" parts, or a weekday
    // suffix without them).
    static QString GenerateLogfileName(const QString& pattern, rt::TDateTime day = rt::Date());

    // The files the logs were opened with; empty when CLIENT APP "logfile" is empty.
    QString LogFileName, DumpFileName;

    QString ConnectionModeText;
    int Mode = 0;  // 0 DB-Mode, 1 i-Mode, 2 AE-Mode
    int ProductCodeBase = 2000;
    int ProductCodeKind = 1;
    int UserType = 0;
    bool OrderUserByAcct = false;
    QString ApplicationID;
    bool ReceiveOrdReq = false;
    QStringList SummaryIDList;
    bool MaskAddress = false;
    // The session holds the SupervisorMode entitlement (set when the main window starts).
    bool SupervisorMode = false;
    // True while a desktop layout restores its windows: views then ask nothing.
    bool LayoutRestoring = false;
    bool EnableWorkLotCheck = false;
    bool AppendWorkOrderMacIP = false;
    bool OrderTypeOnSubmission = false;
    bool NetEquityMargin = false;
    bool AutoCrossTrade = false;
    bool SeparateApprEntitlement = false;
    QString ResourceFilePath;
    bool PreferenceOff = false;
    bool ChangeOrdUseOutQty = false;
    bool ShowRemainingQty = false;
    bool QtyButtonOff = false;
    bool OperatorFlagMap = false;
    bool AllowCustomFont = true;
    bool CustomFont = false;
    bool OrderPriceAlignSpread = false;
    bool MandatoryOpenClose = false;
    QString CustomerType;
    QStringList T1Market;
    QString PTAAvgPriceRange;
    int PTAAvgPricePrecision = 6;
    bool IncludeStockSIMaxSell = false;
    int BtnResponseInterval = 1000;
    int ShowMarginCallMode = 0;
    QString TradeFeedExchanges;
    bool GlobalMarket = false;
    bool AMSSumToMaxSell = false;
    bool RealtimePasswordRule = false;
    int MaxManualBookCount = -1;
    bool LoadOnDemand = true;

    // Switches of the order record and the order list.
    bool CalcORDQueQtyByUI = true;
    bool KeepGTCOriginalPrice = true;
    bool CalAvgPriceByUI = true;
    int DefaultPrecision = 6;

    // Run-time flags that other modules set.
    bool LoadingDesktopLayout = false;
    quint8 LayoutNesting = 0;
    bool OldSettings = false;
    bool OrderLoading = true;
    bool CreateOrderBook = true;

private:
    void openLogs();
};
