#pragma once
// A plain-text picture of the window's state, for tests that drive the real
// program from outside (under a virtual display, with real key and mouse
// events) and must see what the window shows.
#include <QObject>
#include <QString>
#include <QTimer>

namespace nw {

class TForm1;

// "key=value" lines: captions, field texts, the focused control, the
// spinner, the pickers' dates, the tree's shown nodes, and where the
// controls a test clicks lie in window coordinates.
QString WindowState(TForm1& form);

// Writes WindowState to a file whenever it changes, checked every 50 ms;
// the file is replaced whole, so a reader never sees half of it.
class StateDump : public QObject {
  public:
    StateDump(TForm1& form, QString path);

  private:
    void write();
    TForm1& form_;
    QString path_;
    QString last_;
    QTimer timer_;
};

}  // namespace nw
