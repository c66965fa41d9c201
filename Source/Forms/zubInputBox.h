#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

// A text prompt with a choice of what the text is: each choice has its own default text
// ("|" between them in the defaults, each escaped as a field text). The second choice is
// an investor id: letters and digits only, exactly ten of them.
class TZUBInputBox {
public:
    TZUBInputBox(const QString& caption, const QString& prompt, const QString& defaults,
                 const QStringList& choices);
    ~TZUBInputBox();

    // Shows the box; true when it was confirmed, with the text and the chosen index.
    static bool Create(const QString& caption, const QString& prompt, const QString& defaults,
                       const QStringList& choices, QString& value, int& choice);
    bool Execute();
    void ChoiceChanged();
    void OKClick();
    // A character typed into the edit, or a null character when it is dropped.
    QChar EditKeyPress(QChar key) const;
    bool Validate();
    // The colours of the scheme named by Preference Color, on the shown box.
    void LoadColors();

    QString Value;
    int Choice = 0;
    bool Ok = false;
    QDialog* Form = nullptr;
    QComboBox* ChoiceBox = nullptr;
    QLabel* Prompt = nullptr;
    QLineEdit* Edit = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    QString m_caption, m_prompt;
    QStringList m_defaults, m_choices;
};
