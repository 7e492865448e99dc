// Opening a file with the desktop's "open".
#include "kvdtools.h"

#include "shellopen.h"

QString shellParameters(const QString &Param1, const QString &Param2, const QString &Param3,
                        const QString &Param4, const QString &Param5, const QString &Param6,
                        const QString &Param7, const QString &Param8) {
  // A blank parameter goes as one space; any other goes unchanged, its spaces and double
  // quotes included.
  const auto sent = [](const QString &param) {
    return isBlank(param) ? QStringLiteral(" ") : param;
  };
  QString text = u'"' + sent(Param1);
  for (const QString *param : {&Param2, &Param3, &Param4, &Param5, &Param6, &Param7, &Param8})
    text += QStringLiteral("\" \"") + sent(*param);
  return text + u'"';
}

void shellOpen(const QString &FileName, const QString &Param1, const QString &Param2,
               const QString &Param3, const QString &Param4, const QString &Param5,
               const QString &Param6, const QString &Param7, const QString &Param8) {
  shellExecuteOpen(FileName,
                   shellParameters(Param1, Param2, Param3, Param4, Param5, Param6, Param7, Param8));
}
