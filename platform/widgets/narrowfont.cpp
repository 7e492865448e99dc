#include "narrowfont.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

// Narrower than this a font is no longer worth reading: the text is cut or scrolls instead.
constexpr int narrowestStretch = 60;

} // namespace

QFont narrowedToFit(QFont font, int room,
                    const std::function<int(const QFontMetrics &)> &widestText) {
  int stretch = 100;
  for (;;) {
    font.setStretch(stretch);
    const int width = widestText(QFontMetrics(font));
    if (width <= room || stretch == narrowestStretch)
      return font;
    stretch = qBound(narrowestStretch, stretch * room / width, stretch - 1);
  }
}

void fitItemsToWidth(QComboBox *box) {
  const QFont font = box->parentWidget() ? box->parentWidget()->font() : QApplication::font(box);
  QStyleOptionComboBox option;
  option.initFrom(box);
  option.editable = box->isEditable();
  option.frame = box->hasFrame();
  // The style draws the closed box's text one pixel in from either side of its field.
  const int room =
      box->style()
          ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box)
          .width() -
      2;
  const QFont fitted = narrowedToFit(font, room, [box](const QFontMetrics &metrics) {
    int widest = 0;
    for (int i = 0; i < box->count(); ++i)
      widest = qMax(widest, metrics.horizontalAdvance(box->itemText(i)));
    return widest;
  });
  box->setFont(fitted); // the opened list shows the items in the same font
}
