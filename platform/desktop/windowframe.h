#pragma once

#include <QRect>

class QWidget;

// Whether the window manager has framed `window`. Until it has, Qt reports the frame as the
// client area, or even as a rectangle smaller than the window (seen as 1x1 under openbox).
bool frameKnown(const QWidget *window);

// The window's outer rectangle, frame included; the client rectangle while the frame is not
// known or is smaller than the window, so that nothing is sized or placed by a bogus frame.
QRect outerGeometry(const QWidget *window);
