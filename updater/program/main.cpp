/*
 * Shows the update window; the queued update starts once exec handles events.
 */
#include "AutoupdateInfo.h"
#include "Main.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    TMainForm form(TAutoupdateInfo::AutoupdateInfo());
    form.show();
    return app.exec();
}
