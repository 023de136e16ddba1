#include "app/pictures.h"

#include <QApplication>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStyle>
#include <QStyleOption>
#include <cmath>
#include <functional>
#include <utility>

namespace nw::pictures {

namespace {

// Paints one picture in its design coordinates (one unit per pixel at a
// device pixel ratio of 1).
using Drawing = std::function<void(QPainter&)>;

// The highest device pixel ratio of the screens: pixmaps made once are made
// for the sharpest screen and only ever shrink.
qreal deviceRatio() {
    return qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
}

// A picture painted afresh at every size it is asked for, so a button on a
// high-resolution screen shows a drawing at device resolution and not an
// enlarged bitmap.
class DrawnIconEngine : public QIconEngine {
  public:
    DrawnIconEngine(QSize design, Drawing drawing)
        : design_(design), drawing_(std::move(drawing)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal dpr = painter->device() != nullptr ? painter->device()->devicePixelRatio() : 1;
        const QSize size = actualSize(rect.size(), mode, state);
        QPixmap pixmap = this->pixmap((QSizeF(size) * dpr).toSize(), mode, state);
        pixmap.setDevicePixelRatio(dpr);
        const QRect target = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, rect);
        painter->drawPixmap(target, pixmap);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        if (size.width() >= design_.width() && size.height() >= design_.height()) {
            return design_;
        }
        return design_.scaled(size, Qt::KeepAspectRatio);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        const QSize fitted = design_.scaled(size, Qt::KeepAspectRatio);
        if (fitted.isEmpty()) {
            return {};
        }
        QPixmap result(fitted);
        result.fill(Qt::transparent);
        {
            QPainter p(&result);
            p.scale(qreal(fitted.width()) / design_.width(),
                    qreal(fitted.height()) / design_.height());
            drawing_(p);
        }
        if (mode != QIcon::Normal && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QStyleOption option;
            const QPixmap styled =
                QApplication::style()->generatedIconPixmap(mode, result, &option);
            if (!styled.isNull()) {
                result = styled;
            }
        }
        return result;
    }

    QIconEngine* clone() const override { return new DrawnIconEngine(design_, drawing_); }
    QString key() const override { return QStringLiteral("nw::DrawnIconEngine"); }

  private:
    QSize design_;
    Drawing drawing_;
};

QIcon drawnIcon(QSize design, Drawing drawing) {
    return QIcon(new DrawnIconEngine(design, std::move(drawing)));
}

// A pixmap of the design size in device-independent pixels, painted at the
// screens' device pixel ratio.
QPixmap drawnPixmap(QSize design, const Drawing& drawing) {
    const qreal dpr = deviceRatio();
    QPixmap pixmap((QSizeF(design) * dpr).toSize());
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    drawing(p);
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

void drawTree(QPainter& p, int index) {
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
}

void drawProgram(QPainter& p) {
    // A small application window: title bar and a blank client area.
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 11);
    p.fillRect(2, 3, 12, 3, QColor(0, 0, 128));
}

void drawPlainFile(QPainter& p) {
    // A sheet with a folded corner.
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({{3, 1}, {10, 1}, {13, 4}, {13, 15}, {3, 15}}));
    p.drawPolyline(QPolygonF({{10, 1}, {10, 4}, {13, 4}}));
}

void drawApply(QPainter& p) {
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
        // The head sits on the arc's end and points on round the circle, into the gap.
        const QPointF dir(-std::sin(a), -std::cos(a));
        const QPointF side(std::cos(a), -std::sin(a));
        p.drawPolygon(QPolygonF({tip + dir * 6, tip - side * 5, tip + side * 5}));
    }
}

void drawQuit(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    const QColor red(210, 0, 0);
    p.setPen(QPen(red, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(4, 4, 26, 25));
    p.drawLine(QPointF(10, 10), QPointF(24, 23));
    p.drawLine(QPointF(24, 10), QPointF(10, 23));
}

void drawSelectAll(QPainter& p) {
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
}

}  // namespace

QPixmap tree(int index) {
    return drawnPixmap(QSize(16, 16), [index](QPainter& p) { drawTree(p, index); });
}

QPixmap closedFolder() {
    return tree(0);
}

QPixmap program() {
    return drawnPixmap(QSize(16, 16), drawProgram);
}

QPixmap plainFile() {
    return drawnPixmap(QSize(16, 16), drawPlainFile);
}

QIcon apply() {
    return drawnIcon(QSize(31, 32), drawApply);
}

QIcon quit() {
    return drawnIcon(QSize(34, 33), drawQuit);
}

QIcon selectAll() {
    return drawnIcon(QSize(24, 24), drawSelectAll);
}

QIcon application() {
    // Made from the program's scalable icon when the program is built, one
    // file per size the desktop asks for.
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString file = QStringLiteral(":/icons/namwandel-%1.png").arg(size);
        if (QFile::exists(file)) {
            icon.addFile(file, QSize(size, size));
        }
    }
    return icon;
}

}  // namespace nw::pictures
