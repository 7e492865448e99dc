/*
 * Grid cell clicks, double clicks and Action1 return without doing anything.
 */
#include "brellinview.h"

void Tacc_explorer_::tlistCellClick(int) {}

void Tacc_explorer_::tlistDblClick(QObject *) {}

void Tacc_explorer_::Action1Execute(QObject *) {}

