#pragma once

#include "filterexpression.h"
#include "rowlist.h"
#include "virtualtable_fields.h"

#include <span>
#include <vector>

// The rows of `order` (in that order) for which the filter holds, evaluated in parallel
// directly on the texts. The filter must be prepared for the texts' byte slots. Where every
// passing row must hold some piece of text (FilterExpression::requiredPatterns) and few
// rows do, whole texts are searched for the piece and only the rows it stands in are tested.
RowList filterRows(std::span<const quint32> order, std::span<const LogRow> rows,
                   std::span<const StoredText> texts, const FilterExpression &filter);

// The same by searching the texts for the piece of `required`, one of the filter's
// requiredPatterns(), and testing only the rows it stands in.
RowList filterRowsBySearch(std::span<const quint32> order, std::span<const LogRow> rows,
                           std::span<const StoredText> texts, const FilterExpression &filter,
                           const LikePattern &required);

// The same by testing every row: the answer filterRows must always give.
RowList filterRowsOneByOne(std::span<const quint32> order, std::span<const LogRow> rows,
                           std::span<const StoredText> texts, const FilterExpression &filter);
