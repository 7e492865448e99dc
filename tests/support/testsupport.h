#pragma once

#include <QString>
#include <QStringList>
#include <QtTest>

// Hides the one warning the offscreen platform gives for every window; every other
// message goes through unchanged.
void installTestMessageFilter();

// Records what the application's exception handling reports while it lives.
class ReportRecorder {
public:
  ReportRecorder();
  ~ReportRecorder();
  QStringList messages;
};

// QTEST_MAIN with the message filter and the program's application class.
#define BRELLIN_TEST_MAIN(TestClass)                                                       \
  int main(int argc, char **argv) {                                                       \
    ExceptionReportingApplication app(argc, argv);                                        \
    app.setAttribute(Qt::AA_Use96Dpi, true);                                              \
    TestClass tc;                                                                          \
    QTEST_SET_MAIN_SOURCE_PATH                                                             \
    QTest::qInit(&tc, argc, argv);                                                         \
    installTestMessageFilter(); /* after the test logger, which forwards nothing */       \
    const int failures = QTest::qRun();                                                   \
    QTest::qCleanup();                                                                     \
    return failures;                                                                       \
  }

#include "appexceptions.h"
