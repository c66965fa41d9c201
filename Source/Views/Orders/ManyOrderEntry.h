#pragma once

#include "rtDialogs.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <random>
#include <vector>

class QComboBox;
class QLineEdit;
class QToolButton;

// What the batch and bulk entry views share: their texts, settings and boxes, the random
// sequence of a submission and the Save and Delete buttons of their named order files.
namespace ManyOrderEntry {

QString Text(const char* text);
// CLIENT APP key starting with "Y" or "y".
bool ClientAppYes(const char* key);
bool Entitled(const QString& code);
void Warn(const QString& text, rt::TMsgDlgType type = rt::mtWarning);
bool Ask(const QString& text, rt::TMsgDlgType type);

// The row numbers 0..n-1 in a uniformly random order.
std::vector<size_t> RandomOrder(size_t n, std::mt19937& random);

// The name typed in a file box, with the box's list.
bool Listed(const QComboBox* box, const QString& name);
void AddName(QComboBox* box, const QString& name);
// The Save button: name, rows and override checks and questions, then `save`.
void SaveNamed(QComboBox* box, const QString& folder, int rows,
               const std::function<void(const QString& name)>& save);
// The Delete button: the question, then the file of a listed name.
void DeleteNamed(QComboBox* box, const QString& folder);
void DeleteOrderFile(QComboBox* box, const QString& folder, const QString& name);

// The edit button of an account cell editor: at the editor's right edge, opening the account
// picker by `pick`.
QToolButton* AddAccountPickButton(QLineEdit* edit, const QString& name,
                                  const std::function<void()>& pick);

}  // namespace ManyOrderEntry
