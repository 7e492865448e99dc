#pragma once

class QWidget;

// The application's main window, as the program registers it when it creates that window.
// Work on other threads may ask whether it is visible without touching the widget.
void setMainWindow(QWidget *window);
// The registered window, or nullptr when none is registered or it was destroyed. UI thread.
QWidget *mainWindow();
// Whether the registered window is shown; false while none is registered. Any thread.
bool isMainWindowVisible();
