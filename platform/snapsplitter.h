#pragma once

#include <QSplitter>

// A splitter between two panes that sets the size of one of them (the "sized" pane) when
// released, and snaps that pane shut when it would become smaller than 30 pixels.
class SnapSplitter : public QSplitter {
  Q_OBJECT
public:
  static constexpr int snapLimit = 30;

  SnapSplitter(Qt::Orientation orientation, QWidget *parent = nullptr);

  // The pane whose width (horizontal) or height (vertical) the splitter sets.
  void setSizedPane(int index) { m_sizedPane = index; }
  // The sized pane's extent, and setting it; the other pane takes the rest.
  int paneSize() const;
  void setPaneSize(int pixels);
  // Shows or hides the dragging bar without hiding either pane.
  void setHandleVisible(bool visible);
  bool handleVisible() const;

private:
  void snapShut();
  int m_sizedPane = 0;
};
