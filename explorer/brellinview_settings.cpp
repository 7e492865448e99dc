// The user's choices kept from one run to the next in section "General" of "settings.ini"
// in the program's folder: restored at creation and at every activation, saved at closing.
#include "brellinview.h"

#include "appexceptions.h"
#include "datepicker.h"
#include "datetimetext.h"
#include "defaultlogfolder.h"
#include "directorylistbox.h"
#include "errors.h"
#include "filenames.h"
#include "kvdtools.h"
#include "numbertext.h"
#include "snapsplitter.h"

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <optional>

namespace {

QString &programFolderOverride() {
  static QString folder;
  return folder;
}

// One handler's use of the settings file. After a failure to read or write the file the rest
// of the run goes on with the defaults without touching the file again. The failure is
// reported, naming the file, unless the window has reported one already: a locked or damaged
// file gives one message in the program's life, not one per key or per handler.
class SettingsFile {
public:
  SettingsFile(QString fileName, QString failureText, bool &reported)
      : m_fileName(std::move(fileName)), m_failureText(std::move(failureText)),
        m_reported(reported) {}

  QString read(const QString &key, const QString &defaultValue) {
    if (m_failed)
      return defaultValue;
    try {
      return iniValue(m_fileName, QStringLiteral("General"), key, defaultValue, 1);
    } catch (const UnstorableSettingError &e) {
      report(e);
      return defaultValue;
    } catch (const PlatformError &e) {
      fail(e);
      return defaultValue;
    }
  }

  void write(const QString &key, const QString &value) {
    if (m_failed)
      return;
    try {
      iniValue(m_fileName, QStringLiteral("General"), key, value, 0);
    } catch (const UnstorableSettingError &e) {
      report(e); // one value the file cannot hold: the file itself still takes the others
    } catch (const PlatformError &e) {
      fail(e);
    }
  }

private:
  void fail(const PlatformError &e) {
    m_failed = true;
    report(e);
  }

  void report(const PlatformError &e) {
    if (m_reported)
      return;
    m_reported = true;
    reportException(FileOpenError(m_failureText.arg(m_fileName, e.message())));
  }

  QString m_fileName;
  QString m_failureText;
  bool &m_reported;
  bool m_failed = false;
};

// A number in the form the platform's float conversion takes: blanks around it, a sign,
// digits with the computer's decimal separator, an exponent. Nothing else (no "inf").
std::optional<double> readNumber(const QString &text, QChar decimalSeparator) {
  QString plain = text.trimmed();
  if (decimalSeparator != QLatin1Char('.') && plain.contains(QLatin1Char('.')))
    return std::nullopt;
  plain.replace(decimalSeparator, QLatin1Char('.'));
  for (const QChar c : plain)
    if (!c.isDigit() && !QStringLiteral("+-.eE").contains(c))
      return std::nullopt;
  bool ok = false;
  const double value = QLocale::c().toDouble(plain, &ok);
  return ok ? std::optional<double>(value) : std::nullopt;
}

// A number is true unless it is zero; otherwise only the words "True" and "False" convert.
std::optional<bool> strToBool(const QString &text, const FormatSettings &fs) {
  if (const auto number = readNumber(text, fs.decimalSeparator))
    return *number != 0;
  if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
    return true;
  if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
    return false;
  return std::nullopt;
}

// A stored value that does not convert (edited by hand, or a date written under another
// short date format) gives way to the key's default, so a damaged file never stops the
// window; the next closing writes the key afresh from the control.
bool booleanSetting(SettingsFile &settings, const QString &key, bool defaultValue,
                    const FormatSettings &fs) {
  const QString stored =
      settings.read(key, defaultValue ? QStringLiteral("1") : QStringLiteral("0"));
  return strToBool(stored, fs).value_or(defaultValue);
}

qint64 dateSetting(SettingsFile &settings, const QString &key, const FormatSettings &fs) {
  const qint64 today = datetime::dateOf(appclock::now());
  const QString stored = settings.read(key, datetime::dateToStr(today, fs));
  try {
    return datetime::strToDate(stored, fs);
  } catch (const ConversionError &) {
    return today;
  }
}

int wholeNumberSetting(SettingsFile &settings, const QString &key, int defaultValue) {
  const QString stored = settings.read(key, QString::number(defaultValue));
  try {
    return strToInt(stored);
  } catch (const ConversionError &) {
    return defaultValue;
  }
}

QString booleanText(bool value) { return value ? QStringLiteral("-1") : QStringLiteral("0"); }

const QString readFailure =
    QStringLiteral("The settings file \"%1\" could not be read or updated: %2");
const QString writeFailure = QStringLiteral("The settings could not be saved to \"%1\": %2");

} // namespace

void Tacc_explorer_::setProgramFolder(const QString &folder) { programFolderOverride() = folder; }

void Tacc_explorer_::FormCreate(QObject *) {
  cur = programFolderOverride().isEmpty() ? filenames::programFolder() : programFolderOverride();
  if (!cur.endsWith(QLatin1Char('/')))
    cur += QLatin1Char('/');

  SettingsFile settings(cur + QStringLiteral("settings.ini"), readFailure,
                        m_settingsFailureReported);
  // A field that is no number ends the decoding with its conversion error, which the
  // window's creation reports before it goes on; the fields before it stay applied.
  coordinatesVARdecode(this, settings.read(QStringLiteral("pos"), QString()), 800, 600);
}

void Tacc_explorer_::FormActivate(QObject *) {
  const FormatSettings &fs = formatSettings();
  SettingsFile settings(cur + QStringLiteral("settings.ini"), readFailure,
                        m_settingsFailureReported);

  // The fallback is only shown, not stored: the file keeps its text until the next closing.
  QString folder = settings.read(QStringLiteral("Directory"), defaultLogFolder());
  if (!filenames::isDirectory(folder))
    folder = cur;
  DirectoryListBoxEx1->setDirectory(folder);

  auto_search->setChecked(booleanSetting(settings, QStringLiteral("AutoSearch"), true, fs));
  current_dir->setChecked(booleanSetting(settings, QStringLiteral("current_dir"), false, fs));
  date_from->setDate(dateSetting(settings, QStringLiteral("date_from"), fs));
  date_to->setDate(dateSetting(settings, QStringLiteral("date_to"), fs));
  Splitter1->setPaneSize(wholeNumberSetting(settings, QStringLiteral("splitter"), 200));
  Splitter2->setPaneSize(wholeNumberSetting(settings, QStringLiteral("bsplitter"), 200));
  // The table of cells may be hidden: its splitter keeps the height for its next showing.
  Splitter3->setPaneSize(wholeNumberSetting(settings, QStringLiteral("csplitter"), 100));

  if (DirectoryListBoxEx1->width() < 2)
    DirectoryListBoxEx1->resize(2, DirectoryListBoxEx1->height());
  if (current_dir->isChecked())
    DirectoryListBoxEx1->setDirectory(cur);
  selected_dir->setText(filenames::displayed(DirectoryListBoxEx1->Directory()));
  if (auto_search->isChecked())
    go_search->click();
}

// The panes' sizes as their splitters hold them: a pane snapped shut is 0 though Qt keeps
// it a pixel wide, and the hidden table of cells has the height it will show with.
void Tacc_explorer_::FormClose(QObject *) {
  const FormatSettings &fs = formatSettings();
  SettingsFile settings(cur + QStringLiteral("settings.ini"), writeFailure,
                        m_settingsFailureReported);
  settings.write(QStringLiteral("Directory"), DirectoryListBoxEx1->Directory());
  settings.write(QStringLiteral("AutoSearch"), booleanText(auto_search->isChecked()));
  settings.write(QStringLiteral("current_dir"), booleanText(current_dir->isChecked()));
  settings.write(QStringLiteral("date_from"), datetime::dateToStr(date_from->Date(), fs));
  settings.write(QStringLiteral("date_to"), datetime::dateToStr(date_to->Date(), fs));
  settings.write(QStringLiteral("splitter"), QString::number(Splitter1->paneSize()));
  settings.write(QStringLiteral("bsplitter"), QString::number(Splitter2->paneSize()));
  settings.write(QStringLiteral("csplitter"), QString::number(Splitter3->paneSize()));
  settings.write(QStringLiteral("pos"), coordinatesVARencode(this));
}
