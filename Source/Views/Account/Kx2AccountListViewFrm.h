#pragma once

#include <QWidget>

#include <functional>

class QComboBox;
class QLineEdit;
class QListWidget;

// The account explorer: the accounts of a chosen user, narrowed by a search text; picking
// one closes the hosting form with OK.
class TKx2AccountListViewFrm : public QWidget {
    Q_OBJECT
public:
    explicit TKx2AccountListViewFrm(QWidget* owner = nullptr);
    ~TKx2AccountListViewFrm() override;

    void initializeFrame(bool withCallbacks);
    void InitialUI();
    void RefreshData();
    void UnloadFrame();
    void updateColor();
    void updateFont();
    void RegisterCallback();
    // Reloads the accounts of the selected user.
    void comboUserSelectChange();

    QString SelectedAccount() const { return m_selected; }
    QLineEdit* edtAccountEntry = nullptr;
    QComboBox* comboUserSelect = nullptr;
    QListWidget* lstAccounts = nullptr;
    // Called with true while the list loads and false when it is done.
    std::function<void(QObject* owner, bool loading)> OnLoading;

private:
    void fillList();
    void pick(int row);
    QStringList m_ids;
    QString m_selected;
};
