#include "app/statusbar.h"

namespace nw {

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
    for (QLabel*& panel : panels_) {
        panel = new QLabel(this);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setTextFormat(Qt::PlainText);
    }
}

QString StatusBar::panelText(int panel) const {
    return panels_[panel]->text();
}

void StatusBar::setPanelText(int panel, const QString& text) {
    panels_[panel]->setText(text);
}

void StatusBar::resizeEvent(QResizeEvent*) {
    panels_[0]->setGeometry(0, 0, 300, height());
    panels_[1]->setGeometry(302, 0, 50, height());
}

}  // namespace nw
