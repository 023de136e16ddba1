#pragma once
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

namespace nw::test {

// Closes every modal message box that opens while it lives, recording its
// text, so no test is ever left waiting on a box.
class ModalCloser : public QObject {
  public:
    ModalCloser() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts.append(box->text());
                captions.append(box->windowTitle());
                icons.append(box->icon());
                box->done(QMessageBox::Ok);
            }
        });
        timer_.start();
    }
    QStringList texts;
    QStringList captions;
    QList<QMessageBox::Icon> icons;

  private:
    QTimer timer_;
};

}  // namespace nw::test
