#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
namespace rt {
class TTreeGrid;
}

// "Search For What": selects every shown row of a grid with a cell that holds the text
// (letter case ignored), or hands the text to a search of the caller's own.
class TQuickSearch : public QDialog {
    Q_OBJECT
public:
    explicit TQuickSearch(QWidget* parent = nullptr);
    void SetCaptionText(const QString& text);
    // The colours of the scheme named by Preference Color.
    void LoadColors();
    void BitBtn1Click();
    void Edit1Exit();

    rt::TTreeGrid* FView = nullptr;  // grid mode
    bool FCallbackMode = false;
    bool FSymbolMode = false;
    std::function<bool(const QString& text)> OnSearch;
    // After a grid search: the caller refreshes what depends on the selection.
    std::function<void()> OnGridSearched;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
