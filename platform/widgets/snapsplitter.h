#pragma once

#include <QColor>
#include <QSplitter>

// A splitter between two panes that sets the size of one of them (the "sized" pane) when
// released, and snaps that pane shut when it would become smaller than 30 pixels. The sized
// pane can be made any size down to 0, whatever its contents would like.
class SnapSplitter : public QSplitter {
  Q_OBJECT
public:
  static constexpr int snapLimit = 30;

  SnapSplitter(Qt::Orientation orientation, QWidget *parent = nullptr);

  // The pane whose width (horizontal) or height (vertical) the splitter sets; both panes
  // must have been added.
  void setSizedPane(int index);
  // The sized pane's extent, and setting it; the other pane takes the rest. A hidden pane
  // keeps the extent set and takes it when shown.
  int paneSize() const;
  void setPaneSize(int pixels);
  // The colour the dragging bar is drawn in.
  void setHandleColour(const QColor &colour);
  // Shows or hides the dragging bar without hiding either pane.
  void setHandleVisible(bool visible);
  bool handleVisible() const;

protected:
  QSplitterHandle *createHandle() override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QWidget *sizedPane() const;
  int extentOf(const QWidget *widget) const;
  int room() const;
  void snapShut();

  int m_sizedPane = 0;
  int m_hiddenPaneSize = -1; // the extent a hidden sized pane takes when shown; -1: none set
  QColor m_handleColour;
};
