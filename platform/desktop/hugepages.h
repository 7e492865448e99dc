#pragma once

#include <QtGlobal>

// Asks for huge pages (2 MB) behind the whole ones inside [data, data + bytes), where the
// system gives them only on request. A fresh buffer of a hundred megabytes is otherwise
// filled 4 KB page by page, and those page faults cost more than writing it; huge pages cut
// them 512-fold. Only a hint: nothing changes but how the memory is mapped.
void adviseHugePages(void *data, qsizetype bytes);
