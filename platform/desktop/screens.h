#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// The screen as window placement sees it: the primary display's size, every monitor's full
// bounds, and the part of each that windows may take (the work area, without panels and
// docks). The real screens come from Qt; tests install fixed ones.
class ScreenSource {
public:
  virtual ~ScreenSource() = default;
  virtual QSize primarySize() const = 0;
  // Every monitor, the primary one first.
  virtual QList<QRect> monitors() const = 0;
  // Every monitor's work area, in the order of monitors(); by default the full bounds.
  virtual QList<QRect> workAreas() const { return monitors(); }
};

const ScreenSource &screenSource();
// The work area of the monitor whose bounds hold `point`, or of the first monitor when none
// does; empty when there is no monitor.
QRect workAreaAt(const QPoint &point);
// Replaces the screens seen by the program; nullptr goes back to the real ones. The caller
// keeps ownership and keeps the source alive while it is installed.
void setScreenSource(const ScreenSource *source);
