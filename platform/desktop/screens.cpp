/*
 * Qt's screens serve unless a test installs a source. workAreaAt matches a point against the
 * monitor bounds and returns the work area at the same index, reading both lists from the source
 * anew on each call.
 */
#include "screens.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

class QtScreens : public ScreenSource {
public:
  QSize primarySize() const override {
    const QScreen *primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().size() : QSize();
  }

  QList<QRect> monitors() const override {
    QList<QRect> bounds;
    // Qt lists the primary screen first.
    for (const QScreen *screen : QGuiApplication::screens())
      bounds << screen->geometry();
    return bounds;
  }

  QList<QRect> workAreas() const override {
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
      areas << screen->availableGeometry();
    return areas;
  }
};

const QtScreens realScreens;
const ScreenSource *installed = nullptr;

} // namespace

const ScreenSource &screenSource() { return installed ? *installed : realScreens; }

void setScreenSource(const ScreenSource *source) { installed = source; }

QRect workAreaAt(const QPoint &point) {
  const QList<QRect> monitors = screenSource().monitors();
  const QList<QRect> areas = screenSource().workAreas();
  // Stopping at the shorter list keeps a source whose two lists differ in length from indexing
  // past either.
  for (qsizetype i = 0; i < monitors.size() && i < areas.size(); ++i)
    if (monitors.at(i).contains(point))
      return areas.at(i);
  // A point off every monitor gets the first work area, which belongs to the primary monitor.
  return areas.isEmpty() ? QRect() : areas.first();
}
