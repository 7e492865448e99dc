#pragma once

#include "filterexpression.h"
#include "virtualtable_fields.h"

#include <span>
#include <vector>

// The rows of `order` (in that order) for which the filter holds, evaluated in parallel
// directly on the texts. The filter must be prepared for the texts' byte slots.
std::vector<quint32> filterRows(std::span<const quint32> order, std::span<const LogRow> rows,
                                std::span<const StoredText> texts, const FilterExpression &filter);
