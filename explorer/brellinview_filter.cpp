#include "brellinview.h"
#include "filterexpressiontext.h"
#include "virtualtable.h"

#include <QCheckBox>
#include <QLineEdit>

// The filter box's key press, before the key takes effect: the box still holds the text
// from before it. The key itself is left alone and goes on to the box.
void Tacc_explorer_::search_textKeyPress(QObject *, QChar &Key) {
  const QString text = search_text->text();
  if (!filterKeyApplies(Key, auto_search->isChecked(), text))
    return;
  transaction->setFilter(filterExpressionFor(text));
  transaction->setFiltered(true);
}
