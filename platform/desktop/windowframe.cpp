/*
 * Both functions trust frameGeometry only when it contains the client geometry; frameKnown also
 * needs it to differ.
 */
#include "windowframe.h"

#include <QWidget>

bool frameKnown(const QWidget *window) {
  const QRect outer = window->frameGeometry();
  return outer != window->geometry() && outer.contains(window->geometry());
}

QRect outerGeometry(const QWidget *window) {
  const QRect outer = window->frameGeometry();
  return outer.contains(window->geometry()) ? outer : window->geometry();
}
