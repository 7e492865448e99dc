#include "brellinview.h"

void Tacc_explorer_::combChange(QObject *) {}

