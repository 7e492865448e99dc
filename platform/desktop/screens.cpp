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
};

const QtScreens realScreens;
const ScreenSource *installed = nullptr;

} // namespace

const ScreenSource &screenSource() { return installed ? *installed : realScreens; }

void setScreenSource(const ScreenSource *source) { installed = source; }
