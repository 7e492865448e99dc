/*
 * Here buildDetailPane has an empty body and creates no controls.
 */
#include "brellinview.h"

void Tacc_explorer_::buildDetailPane() {}
