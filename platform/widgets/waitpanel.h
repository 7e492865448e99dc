#pragma once

#include <QFrame>
#include <QString>

// An opaque panel in the window's colour that draws its caption in its centre.
class WaitPanel : public QFrame {
  Q_OBJECT
public:
  explicit WaitPanel(QWidget *parent = nullptr);
  QString Caption() const { return m_caption; }
  void setCaption(const QString &caption);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString m_caption;
};
