#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// What the statistics windows share: small widget makers.
namespace reports {

// Today as the windows write it.
QString todayText();
// A read-only edit named as its component.
QLineEdit *valueEdit(QWidget *parent, const char *name);

} // namespace reports
