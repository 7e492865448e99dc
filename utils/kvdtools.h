#pragma once

// The shared utility routines: free functions without state of their own. Text is counted
// in UTF-16 code units throughout.

#include "errors.h"

#include <QChar>
#include <QString>
#include <QtGlobal>

// ---- Text routines ----

// `SpaceCount` spaces; the empty text when `SpaceCount` is below 1.
QString makeSpaces(int SpaceCount);

// True when `S` is empty or holds only U+0020 (tabs and other white space do not count).
bool isBlank(const QString &S);

// `Number` in decimal (no locale), preceded by `PadChar` up to `MinWidth` characters; the
// number is never cut.
QString padIntLeft(int Number, quint8 MinWidth, QChar PadChar);

// Mode 0 writes CR LF as "\+" and a lone CR as "\^"; mode 1 turns them back into line
// breaks; any other mode returns `S` unchanged.
QString escapeLineBreaks(const QString &S, quint8 Mode);

// Field `N` (from 1) of `S` split at `Sep`, or the empty text when there are fewer fields;
// `N` = 0 gives the last field.
QString getToken(const QString &S, quint8 N, QChar Sep);

// The number of `Sep` in `S`, plus one when `S` holds any other character.
int tokenCount(const QString &S, QChar Sep);

// Occurrences of `Sub` in `S`, without overlap, letters of every script matched in either
// case (upper-cased one code unit for one). An empty `Sub` gives 0.
int countOccurrences(const QString &S, const QString &Sub);

// `S` with only the letters A to Z made small; every other character stays as it is.
QString lowerAZ(const QString &S);

// ---- Settings file ----

// What the settings file cannot hold: a value with a line feed that follows no carriage
// return, a section or key name with a line break, or an entry that would make the file
// larger than a load takes. The file is left as it was.
class UnstorableSettingError : public FileOpenError {
public:
  using FileOpenError::FileOpenError;
};

// Reads (`Mode` 1) or writes (any other mode) one key of one section of the settings file
// `FileName`, creating the file when it is missing. A read returns the stored value, or
// stores `Value` as the default and returns it. Throws FileOpenError when the file cannot
// be created, read or written (anything but a regular file included; a read-only file is
// never replaced), UnstorableSettingError for a text it cannot store, and EncodingError
// when the file is not valid UTF-8. A failed save leaves the file as it was.
QString iniValue(const QString &FileName, const QString &Section, const QString &Key,
                 const QString &Value, quint8 Mode);

// ---- Window position, waiting panel, shell ----

#include <functional>

class QProgressBar;
class QWidget;
class WaitPanel;

// The window position string: the visible flag, then left, top, width and height of the
// outer window, each right-aligned in five characters, then the state (0 normal,
// 1 minimised, 2 maximised). 22 characters while every number fits its five.
QString coordinatesVARencode(QWidget *window);
// Applies a window position string to `eis`, or centres the default size on the screen
// when the text is blank. A stored width or height larger than the work area of the
// monitor under the window's corner is cut to it. A field that is no number throws
// ConversionError; the fields before it stay applied. A window stored maximised is maximised later
// by maximizeWhenShown, outside a remote session; in a remote session a window whose corner lies on
// no monitor is moved to the first monitor's corner.
void coordinatesVARdecode(QWidget *eis, const QString &text, int defaultWidth, int defaultHeight);
// The deferred maximising: one task on the global thread pool waits once, then up to
// twelve more times while the main window (mainwindowregistry.h) is not visible, and has
// `eis` placed at the screen's origin with the screen's size and maximised on the UI
// thread; a destroyed window is left alone. `wait` is one wait, 500 ms by default.
void maximizeWhenShown(QWidget *eis, std::function<void()> wait = {});
// True in a remote login: an SSH connection or an xrdp desktop.
bool isRemoteSession();

// Shows (mode 0) or hides (mode 1) the waiting panel over `form` with its bar and the wait
// cursor; hiding sets the default cursor. Any other mode does nothing.
void showWaitPanel(WaitPanel *panel, QWidget *form, QProgressBar *bar, quint8 mode, int maxValue,
                   int position, bool focusPanel);
// The panel's caption as shown: a caption measured wider than the panel is cut to fit and
// ends in "...".
QString fitCaption(const QString &caption, int panelWidth, int measuredWidth);

// Opens a file with the desktop's "open", passing the eight parameters as one text.
void shellOpen(const QString &FileName, const QString &Param1, const QString &Param2,
               const QString &Param3, const QString &Param4, const QString &Param5,
               const QString &Param6, const QString &Param7, const QString &Param8);
// The parameter text: each parameter in double quotes, a blank one as one space, the
// quoted parameters separated by one space.
QString shellParameters(const QString &Param1, const QString &Param2, const QString &Param3,
                        const QString &Param4, const QString &Param5, const QString &Param6,
                        const QString &Param7, const QString &Param8);
