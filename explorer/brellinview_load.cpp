#include "brellinview.h"

void Tacc_explorer_::go_searchClick(QObject *) {}

void Tacc_explorer_::DirectoryListBoxEx1Change(QObject *) {}

