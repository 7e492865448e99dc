#pragma once

#include "logtext.h"

#include <span>
#include <vector>

// The rows' indices in ascending order of date and time; rows with equal dates keep their
// append order. Runs that are already in order (a whole load, or each file's lines) are
// found and merged rather than sorted again.
std::vector<quint32> dateOrder(std::span<const LogRow> rows);
