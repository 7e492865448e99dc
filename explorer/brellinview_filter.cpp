#include "brellinview.h"

void Tacc_explorer_::search_textKeyPress(QObject *, QChar &) {}

