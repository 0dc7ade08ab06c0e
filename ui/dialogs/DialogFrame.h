#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

class QDialog;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The frame every dialog of the program shares: a window-modal, right-to-left dialog on the
// surface colour with its title as a heading; `layout` receives its content.
QDialog* makeDialog(QWidget* context, const QString& title, QVBoxLayout*& layout);
// A text button of the dialog's action row; `danger` colours it as a destructive action.
QPushButton* textButton(const QString& label, const char* objectName, bool danger, QWidget* parent);
// The action row at the end of the dialog: cancel, then confirm.
void addActions(QVBoxLayout* layout, QPushButton* cancel, QPushButton* confirm);
// Opens the dialog without blocking and answers its result; a dialog destroyed with its
// screen answers Rejected.
QCoro::Task<int> openAndWait(QDialog* dialog, QWidget* focus);
