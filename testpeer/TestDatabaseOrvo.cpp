#include "TestDatabase.h"

namespace testpeer {

namespace {

// The requests of the outside booking system, with the columns the programs read. The
// modification time, the last operation, the short-sell flag and both exchanges may be null.
const char kOrvoTable[] =
    "CREATE TABLE IF NOT EXISTS orvoorder_state ("
    " Order_No VARCHAR(20), SubOrderNo VARCHAR(20), Account VARCHAR(20), Order_Type INTEGER,"
    " Symbol VARCHAR(20), Quantity INTEGER, Price REAL, user_no VARCHAR(20), Hedge INTEGER,"
    " Origin INTEGER, Last_Operation VARCHAR(20), Shortsell INTEGER,"
    " DateTime_Modified VARCHAR(19), DateTime_Created VARCHAR(19), Exchange VARCHAR(10),"
    " ExchangeDest VARCHAR(10), Status VARCHAR(4))";

}  // namespace

void TestDatabase::addOrvoRequests() {
    exec(QString::fromLatin1(kOrvoTable));
    // Two rows hold the nulls a reader must live with: no modification time (V2) and no
    // exchange (V4).
    exec(QStringLiteral(
        "INSERT INTO orvoorder_state (Order_No, SubOrderNo, Account, Order_Type, Symbol,"
        " Quantity, Price, user_no, Hedge, Origin, Last_Operation, Shortsell,"
        " DateTime_Modified, DateTime_Created, Exchange, ExchangeDest, Status) VALUES"
        " ('V1','V1-1','A1',0,'00005',2000,61.5,'U1',0,1,'ADD',0,"
        "  '2024-01-02 09:31:00','2024-01-02 09:30:00','SEHK','SEHK','Pend'),"
        " ('V2','V2-1','A2',1,'00700',100,300.2,'U2',1,2,NULL,NULL,"
        "  NULL,'2024-01-02 09:20:00','SEHK',NULL,'Part'),"
        " ('V3','V3-1','A3',0,'HSIF4',3,16000,'U1',0,1,'CHG',1,"
        "  '2024-01-02 09:26:00','2024-01-02 09:25:00','HKFE','HKFE','Comp'),"
        " ('V4','V4-1','A1',1,'00001',500,45,'U3',0,1,'DEL',0,"
        "  '2024-01-02 09:12:00','2024-01-02 09:10:00',NULL,NULL,'Canc')"));
}

}  // namespace testpeer
