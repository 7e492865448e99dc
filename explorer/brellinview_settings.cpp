#include "brellinview.h"

void Tacc_explorer_::FormCreate(QObject *) {}

void Tacc_explorer_::FormActivate(QObject *) {}

void Tacc_explorer_::FormClose(QObject *) {}

