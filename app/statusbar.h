#pragma once
#include <QLabel>
#include <QWidget>

namespace nw {

// Two panels: messages (300 pixels) and counts (the rest, up to the right edge).
class StatusBar : public QWidget {
    Q_OBJECT
  public:
    explicit StatusBar(QWidget* parent = nullptr);
    QString panelText(int panel) const;
    void setPanelText(int panel, const QString& text);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QLabel* panels_[2];
};

}  // namespace nw
