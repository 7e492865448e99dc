#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// The screen as window placement sees it: the primary display's size and every monitor's
// full bounds (not the work area). The real screens come from Qt; tests install fixed ones.
class ScreenSource {
public:
  virtual ~ScreenSource() = default;
  virtual QSize primarySize() const = 0;
  // Every monitor, the primary one first.
  virtual QList<QRect> monitors() const = 0;
};

const ScreenSource &screenSource();
// Replaces the screens seen by the program; nullptr goes back to the real ones. The caller
// keeps ownership and keeps the source alive while it is installed.
void setScreenSource(const ScreenSource *source);
