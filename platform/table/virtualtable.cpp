#include "virtualtable.h"

#include "datetimetext.h"
#include "errors.h"
#include "filterexpression.h"
#include "textfold.h"
#include "virtualtable_fields.h"
#include "virtualtable_filter.h"
#include "virtualtable_order.h"

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <unordered_map>

struct VirtualTable::Impl {
  std::vector<StoredText> texts;
  std::vector<LogRow> rows;   // append order: row i has aa = i + 1
  std::vector<quint32> order; // every row, in date order
  RowList visible;            // the rows the filter lets through, in date order
  bool showAll = true;        // no filter in force: `order` is what is shown
  bool orderStale = false;    // rows were added while the controls were disabled
  bool active = false;
  int disabled = 0;
  qsizetype current = -1;

  FormatSettings formatSettings = FormatSettings::system();
  QString filterText;
  bool filtered = false;
  std::optional<FilterExpression> filter; // filterText compiled; empty text: none
  bool filterPrepared = false;            // for every byte table in `byteTables`

  std::vector<const char16_t *> byteTables;      // 8-bit texts' lower-casing tables
  std::map<const char16_t *, int> slotOfByteMap; // byte map -> index in byteTables

  CalcFieldsFunction calc;

  // Where the fields of long lines start, found once per row: the grid asks for the fields
  // of the rows it shows at every paint, and a field after a value of hundreds of megabytes
  // lies past all of it. Rows never change until Clear, which empties this too.
  std::mutex longLinesMutex;
  std::unordered_map<quint32, FieldStarts> longLines;

  FieldStarts startsOf(quint32 index, const LineRef &line) {
    constexpr qsizetype longLine = 64 * 1024; // code units read in microseconds
    constexpr size_t kept = 4096;             // rows: far more than a grid shows
    if (line.length < longLine)
      return fieldStarts(line);
    std::lock_guard lock(longLinesMutex);
    if (const auto found = longLines.find(index); found != longLines.end())
      return found->second;
    if (longLines.size() >= kept)
      longLines.clear();
    return longLines.emplace(index, fieldStarts(line)).first->second;
  }

  // Field `k` of shown row `visibleIndex`: where it lies in its text, counted no further
  // than `limit` code units.
  struct Span {
    const LogText *text;
    qsizetype start = 0;
    qsizetype length = 0;
  };
  Span fieldOf(qsizetype visibleIndex, int k, qsizetype limit) {
    const quint32 index = shownRow(visibleIndex);
    const LineRef line = lineOf(texts, rows, index);
    Span span{texts[rows[index].text].text.get()};
    fieldSpan(line, startsOf(index, line), k, limit, span.start, span.length);
    return span;
  }

  qsizetype shownCount() const {
    if (!active)
      return 0;
    return qsizetype(showAll ? order.size() : visible.size());
  }
  quint32 shownRow(qsizetype i) const { return showAll ? order[i] : visible[i]; }

  // Adds `added` to the rows, as rows of text `text` when given.
  void append(std::span<const LogRow> added, std::optional<quint32> text) {
    if (!active)
      throw PlatformError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (added.size() > std::numeric_limits<qint32>::max() - rows.size())
      throw PlatformError(QStringLiteral("The table cannot hold more rows"));
    // Each row starts inside its text and after the row before it in the same text: its line
    // ends where the next one starts.
    LogRow previous = rows.empty() ? LogRow{0, 0, 0} : rows.back();
    bool first = rows.empty();
    for (LogRow row : added) {
      row.text = text.value_or(row.text);
      const bool inside = row.text < texts.size() && row.start < texts[row.text].size &&
                          (first || previous.text < row.text ||
                           (previous.text == row.text && previous.start < row.start));
      if (!inside)
        throw PlatformError(QStringLiteral("A row does not lie inside its text"));
      previous = row;
      first = false;
    }
    if (added.empty())
      return;
    const size_t at = rows.size();
    rows.insert(rows.end(), added.begin(), added.end());
    if (text)
      for (size_t i = at; i < rows.size(); ++i)
        rows[i].text = *text;
    orderStale = true;
  }
};

namespace {

QString cut(QString text, FieldId id) {
  const int size = VirtualTable::fieldSize(id);
  if (size > 0 && text.size() > size)
    text.truncate(size);
  return text;
}

QString replaceCarriageReturns(const QString &stored) {
  QString out = stored;
  out.replace(QChar(u'\r'), QChar(u' '));
  return out;
}

} // namespace

VirtualTable::VirtualTable(QObject *parent) : QObject(parent), d(std::make_unique<Impl>()) {
  d->calc = replaceCarriageReturns;
}

VirtualTable::~VirtualTable() = default;

QString VirtualTable::fieldName(FieldId id) {
  switch (id) {
  case FieldId::aa:
    return QStringLiteral("aa");
  case FieldId::date:
    return QStringLiteral("date");
  case FieldId::user:
    return QStringLiteral("user");
  case FieldId::key:
    return QStringLiteral("key");
  case FieldId::value:
    return QStringLiteral("value");
  case FieldId::line:
    return QStringLiteral("line");
  case FieldId::filename:
    return QStringLiteral("filename");
  case FieldId::key_:
    return QStringLiteral("key_");
  case FieldId::value_:
    return QStringLiteral("value_");
  }
  return QString();
}

int VirtualTable::fieldSize(FieldId id) {
  switch (id) {
  case FieldId::user:
    return int(userFieldSize);
  case FieldId::key_:
  case FieldId::value_:
    return 100;
  case FieldId::line:
    return 10;
  case FieldId::filename:
    return 500;
  default:
    return 0;
  }
}

void VirtualTable::setFormatSettings(const FormatSettings &settings) {
  d->formatSettings = settings;
}

void VirtualTable::setOnCalcFields(CalcFieldsFunction calc) {
  d->calc = calc ? std::move(calc) : replaceCarriageReturns;
}

bool VirtualTable::Active() const { return d->active; }

void VirtualTable::Open() {
  if (d->active)
    return;
  d->active = true;
  refreshView();
}

void VirtualTable::Close() {
  if (!d->active)
    return;
  d->active = false;
  d->visible.clear();
  d->current = -1;
  notifyReset();
}

void VirtualTable::Clear() {
  // Fresh vectors, so that their room goes too: "= {}" would only empty them, and a refresh
  // after a large one would then carry the old rows' memory through its own peak.
  d->rows = std::vector<LogRow>();
  d->texts = std::vector<StoredText>();
  d->order = std::vector<quint32>();
  d->visible = RowList();
  d->orderStale = false;
  d->current = -1;
  {
    std::lock_guard lock(d->longLinesMutex);
    d->longLines = {};
  }
  if (d->active)
    notifyReset();
}

void VirtualTable::DisableControls() { ++d->disabled; }

void VirtualTable::EnableControls() {
  if (d->disabled == 0)
    return; // unpaired: the views are on already
  if (--d->disabled > 0)
    return;
  if (d->orderStale)
    refreshView();
  else
    notifyReset();
}

bool VirtualTable::ControlsDisabled() const { return d->disabled > 0; }

quint32 VirtualTable::addText(std::shared_ptr<const LogText> text) {
  if (!text)
    throw PlatformError(QStringLiteral("A table text cannot be empty"));
  StoredText stored;
  stored.sepByte = separatorByte(*text);
  if (!text->wide()) {
    auto [it, added] = d->slotOfByteMap.try_emplace(text->byteMap, int(d->byteTables.size()));
    if (added) {
      d->byteTables.push_back(textfold::byteTable(text->byteMap));
      d->filterPrepared = false;
    }
    stored.byteSlot = it->second;
  }
  stored.size = text->size();
  stored.text = std::move(text);
  d->texts.push_back(std::move(stored));
  return quint32(d->texts.size() - 1);
}

void VirtualTable::appendRows(std::span<const LogRow> rows) {
  d->append(rows, std::nullopt);
  if (d->disabled == 0 && !rows.empty())
    refreshView();
}

void VirtualTable::appendText(std::shared_ptr<const LogText> text, std::span<const LogRow> rows) {
  const quint32 index = addText(std::move(text));
  try {
    d->append(rows, index);
  } catch (...) {
    d->texts.pop_back();
    throw;
  }
  if (d->disabled == 0 && !rows.empty())
    refreshView();
}

void VirtualTable::truncate(qsizetype rows, qsizetype texts) {
  Q_ASSERT(d->disabled > 0);
  if (rows < qsizetype(d->rows.size())) {
    d->rows.resize(size_t(rows));
    d->orderStale = true;
  }
  if (texts < qsizetype(d->texts.size()))
    d->texts.resize(size_t(texts));
}

qsizetype VirtualTable::textCount() const { return qsizetype(d->texts.size()); }

void VirtualTable::reserveRows(qsizetype rows) {
  const qsizetype limit = std::numeric_limits<qint32>::max();
  const qsizetype wanted = qsizetype(d->rows.size()) + std::clamp<qsizetype>(rows, 0, limit);
  try {
    d->rows.reserve(size_t(std::min(wanted, limit)));
  } catch (const std::bad_alloc &) {
    // Only a hint: without the room the rows grow as they are added.
  }
}

qsizetype VirtualTable::rowCapacity() const { return qsizetype(d->rows.capacity()); }

qsizetype VirtualTable::RecordCount() const { return d->active ? qsizetype(d->rows.size()) : 0; }

qsizetype VirtualTable::visibleCount() const { return d->shownCount(); }

QString VirtualTable::visibleText(qsizetype visibleIndex, FieldId id) const {
  if (visibleIndex < 0 || visibleIndex >= d->shownCount())
    return QString();
  const quint32 index = d->shownRow(visibleIndex);
  const LogRow &row = d->rows[index];
  // Only as much of a field as it shows is read: a cut field's start, and of key_ and
  // value_ what their size keeps, which is all the calculation is given.
  auto field = [&](int k, qsizetype limit = std::numeric_limits<qsizetype>::max()) {
    const Impl::Span span = d->fieldOf(visibleIndex, k, limit);
    return span.text->mid(span.start, span.length);
  };
  switch (id) {
  case FieldId::aa:
    return QString::number(index + 1);
  case FieldId::date:
    return datetime::dateTimeToStr(row.dateMs, d->formatSettings);
  case FieldId::user:
    return field(1, fieldSize(id));
  case FieldId::key:
    return field(2);
  case FieldId::value:
    return field(3);
  case FieldId::line:
    return field(4, fieldSize(id));
  case FieldId::filename:
    return cut(d->texts[row.text].text->path, id);
  case FieldId::key_:
    return cut(d->calc(field(2, fieldSize(id))), id);
  case FieldId::value_:
    return cut(d->calc(field(3, fieldSize(id))), id);
  }
  return QString();
}

qint64 VirtualTable::visibleDateMs(qsizetype visibleIndex) const {
  if (visibleIndex < 0 || visibleIndex >= d->shownCount())
    return 0;
  return d->rows[d->shownRow(visibleIndex)].dateMs;
}

QString VirtualTable::visibleFilePath(qsizetype visibleIndex) const {
  if (visibleIndex < 0 || visibleIndex >= d->shownCount())
    return QString();
  return d->texts[d->rows[d->shownRow(visibleIndex)].text].text->path;
}

QString VirtualTable::visibleTextStart(qsizetype visibleIndex, FieldId id, qsizetype maxLength,
                                       qsizetype &length) const {
  length = 0;
  if (visibleIndex < 0 || visibleIndex >= d->shownCount() ||
      (id != FieldId::key && id != FieldId::value))
    return QString();
  // The length of a field before the fifth is known once the fields' starts are.
  const Impl::Span span =
      d->fieldOf(visibleIndex, id == FieldId::key ? 2 : 3, std::numeric_limits<qsizetype>::max());
  length = span.length;
  return span.text->mid(span.start, std::min(length, maxLength));
}

bool VirtualTable::visibleTextContains(qsizetype visibleIndex, FieldId id,
                                       QStringView needle) const {
  if (visibleIndex < 0 || visibleIndex >= d->shownCount() ||
      (id != FieldId::key && id != FieldId::value))
    return false;
  const Impl::Span span =
      d->fieldOf(visibleIndex, id == FieldId::key ? 2 : 3, std::numeric_limits<qsizetype>::max());
  return span.text->contains(span.start, span.length, needle);
}

qsizetype VirtualTable::currentIndex() const { return d->current; }

void VirtualTable::setCurrentIndex(qsizetype visibleIndex) {
  if (visibleIndex < 0 || visibleIndex >= d->shownCount() || visibleIndex == d->current)
    return;
  d->current = visibleIndex;
  if (d->disabled == 0)
    emit currentChanged(d->current);
}

QString VirtualTable::Filter() const { return d->filterText; }

void VirtualTable::setFilter(const QString &expression) {
  if (expression == d->filterText)
    return;
  // Parsed before anything changes: a bad expression leaves the filter in force as it was.
  std::optional<FilterExpression> compiled;
  if (!expression.trimmed().isEmpty())
    compiled = FilterExpression::parse(expression);
  d->filterText = expression;
  d->filter = std::move(compiled);
  d->filterPrepared = false;
  if (d->filtered && d->active)
    refreshView();
}

bool VirtualTable::Filtered() const { return d->filtered; }

void VirtualTable::setFiltered(bool on) {
  if (on == d->filtered)
    return;
  d->filtered = on;
  if (d->active)
    refreshView();
}

void VirtualTable::refreshView() {
  if (d->orderStale) {
    d->order = dateOrder(d->rows);
    d->orderStale = false;
  }
  d->visible = {};
  d->showAll = true;
  if (d->active && d->filtered && d->filter) {
    FilterExpression &filter = *d->filter;
    if (filter.isConstant()) {
      d->showAll = filter.constantValue();
    } else {
      if (!d->filterPrepared) {
        filter.prepareByteTables(d->byteTables);
        d->filterPrepared = true;
      }
      d->visible = filterRows(d->order, d->rows, d->texts, filter);
      d->showAll = false;
    }
  }
  d->current = d->shownCount() > 0 ? 0 : -1;
  notifyReset();
}

void VirtualTable::notifyReset() {
  if (d->disabled > 0)
    return; // the views catch up when the controls are enabled again
  emit rowsReset();
  emit currentChanged(d->current);
}

QString TableField::FieldName() const { return VirtualTable::fieldName(m_id); }

QString TableField::AsString() const {
  const qsizetype current = m_table->currentIndex();
  return current < 0 ? QString() : m_table->visibleText(current, m_id);
}
