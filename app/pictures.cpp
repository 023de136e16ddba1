#include "app/pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

namespace nw::pictures {

namespace {

QPixmap canvas(int w, int h) {
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void folder(QPainter& p, bool open) {
    const QColor yellow(240, 200, 40);
    const QColor dark(150, 110, 10);
    p.setPen(dark);
    p.setBrush(yellow);
    p.drawPolygon(QPolygonF({{1, 4}, {6, 4}, {7, 5}, {14, 5}, {14, 13}, {1, 13}}));
    if (open) {
        p.setBrush(yellow.lighter(120));
        p.drawPolygon(QPolygonF({{1, 13}, {4, 8}, {15, 8}, {13, 13}}));
    }
}

void driveBox(QPainter& p, const QColor& face) {
    p.setPen(QColor(60, 60, 60));
    p.setBrush(face);
    p.drawRect(1, 7, 13, 6);
}

}  // namespace

QPixmap tree(int index) {
    QPixmap pixmap = canvas(16, 16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
        case 1:  // hard disk: a grey box with a green light
            driveBox(p, QColor(200, 200, 200));
            p.fillRect(11, 10, 2, 2, Qt::green);
            break;
        case 2:  // CD-ROM: a drive with a silver disc above it
            driveBox(p, QColor(200, 200, 200));
            p.setBrush(QColor(220, 220, 235));
            p.drawEllipse(QPointF(8, 5), 4.5, 4.5);
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(8, 5), 1.2, 1.2);
            break;
        case 3:  // network drive: a drive on a cable
            driveBox(p, QColor(200, 200, 200));
            p.setPen(QPen(Qt::darkGreen, 1.5));
            p.drawLine(QPointF(7.5, 13), QPointF(7.5, 16));
            p.drawLine(QPointF(2, 15.5), QPointF(14, 15.5));
            break;
        case 4:  // removable (floppy): a dark square disk with a label and shutter
            p.setPen(Qt::black);
            p.setBrush(QColor(40, 40, 90));
            p.drawRect(2, 2, 12, 12);
            p.fillRect(4, 2, 8, 4, QColor(190, 190, 190));
            p.fillRect(4, 9, 8, 5, Qt::white);
            break;
        case 5:
            folder(p, true);
            break;
        default:
            folder(p, false);
            break;
    }
    return pixmap;
}

QPixmap closedFolder() {
    return tree(0);
}

QPixmap program() {
    QPixmap pixmap = canvas(16, 16);
    QPainter p(&pixmap);
    // A small application window: title bar and a blank client area.
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 11);
    p.fillRect(2, 3, 12, 3, QColor(0, 0, 128));
    return pixmap;
}

QPixmap plainFile() {
    QPixmap pixmap = canvas(16, 16);
    QPainter p(&pixmap);
    // A sheet with a folded corner.
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({{3, 1}, {10, 1}, {13, 4}, {13, 15}, {3, 15}}));
    p.drawPolyline(QPolygonF({{10, 1}, {10, 4}, {13, 4}}));
    return pixmap;
}

QIcon apply() {
    QPixmap pixmap = canvas(31, 32);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor yellow(245, 210, 0);
    QPen pen(yellow, 4, Qt::SolidLine, Qt::FlatCap);
    p.setPen(pen);
    const QRectF ring(5, 6, 21, 21);
    // Two arcs chasing each other round a circle, each with an arrow head.
    p.drawArc(ring, 100 * 16, 150 * 16);
    p.drawArc(ring, 280 * 16, 150 * 16);
    p.setPen(QPen(QColor(170, 140, 0), 1));
    p.setBrush(yellow);
    const QPointF centre = ring.center();
    const double r = ring.width() / 2;
    for (double angleDeg : {250.0, 70.0}) {
        const double a = angleDeg * M_PI / 180;
        const QPointF tip(centre.x() + r * std::cos(a), centre.y() - r * std::sin(a));
        const QPointF dir(std::sin(a), std::cos(a));  // along the circle, clockwise
        const QPointF side(std::cos(a), -std::sin(a));
        p.drawPolygon(QPolygonF({tip + dir * 5, tip - side * 5, tip + side * 5}));
    }
    return QIcon(pixmap);
}

QIcon quit() {
    QPixmap pixmap = canvas(34, 33);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor red(210, 0, 0);
    p.setPen(QPen(red, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(4, 4, 26, 25));
    p.drawLine(QPointF(10, 10), QPointF(24, 23));
    p.drawLine(QPointF(24, 10), QPointF(10, 23));
    return QIcon(pixmap);
}

QIcon selectAll() {
    QPixmap pixmap = canvas(24, 24);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPolygonF star;
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4 - M_PI / 2;
        const double r = (i % 2 == 0) ? 11 : 3.5;
        star << QPointF(12 + r * std::cos(a), 12 + r * std::sin(a));
    }
    p.setPen(QPen(QColor(0, 100, 0), 1));
    p.setBrush(QColor(0, 170, 0));
    p.drawPolygon(star);
    return QIcon(pixmap);
}

}  // namespace nw::pictures
