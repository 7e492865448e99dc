#pragma once

#include <QString>

// A log file carries its day in its name: the fields "_"-separated are the year, the month
// and, in the first two characters of the third, the day; whatever follows is free. So
// "2022_11_14.log" and "2022_11_14_service.log" both give the date text "14/11/2022",
// and "error.log" gives "//error.log", which reads as no date.
QString logFileDateText(const QString &path);
