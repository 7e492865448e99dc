#pragma once

#include <QHeaderView>

// A header whose section under the mouse lights up while the sections can be clicked, in
// every style: some (Fusion among them) draw a section the same whatever the mouse does.
class HoverHeaderView : public QHeaderView {
  Q_OBJECT
public:
  explicit HoverHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
  bool viewportEvent(QEvent *event) override;
  void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
  void setHovered(int logicalIndex);

  int m_hovered = -1; // the logical index of the section under the mouse, or -1
};
