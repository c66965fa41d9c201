#pragma once

#include "BulkOrderApprove.h"

#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QString>

#include <tuple>

namespace kx2test {

// One approver's try at the basket form: the level (1 or 2), the user and the password.
using BasketStep = std::tuple<int, QString, QString>;

// Types each step into the form and presses its level's OK, until the form is accepted.
inline void signBasket(TBulkOrderApproveFm& form, const QList<BasketStep>& steps) {
    for (const auto& [level, user, password] : steps) {
        if (form.result() == QDialog::Accepted)
            break;
        (level == 1 ? form.edtLevel1UserID : form.edtLevel2UserID)->setText(user);
        (level == 1 ? form.edtLevel1PWD : form.edtLevel2PWD)->setText(password);
        (level == 1 ? form.btnLevel1OK : form.btnLevel2OK)->click();
    }
}

}  // namespace kx2test
