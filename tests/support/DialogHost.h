#pragma once

#include <QDialog>
#include <QWidget>

// A shown window to open dialogs from, and a way to reach the dialog and its parts.
struct DialogHost {
  DialogHost() {
    window.resize(900, 640);
    window.show();
  }
  QDialog* dialog() const { return window.findChild<QDialog*>(); }
  template <class W>
  W* find(const char* name) const {
    return dialog() ? dialog()->findChild<W*>(QString::fromLatin1(name)) : nullptr;
  }
  QWidget window;
};
