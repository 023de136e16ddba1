#include "app/statusbar.h"

#include <algorithm>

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
    // The last panel reaches the right edge, so every count reads in full.
    panels_[1]->setGeometry(302, 0, std::max(0, width() - 302), height());
}

}  // namespace nw
