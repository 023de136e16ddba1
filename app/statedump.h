#pragma once
// A plain-text picture of the window's state, for tests that drive the real
// program from outside (under a virtual display, with real key and mouse
// events) and must see what the window shows.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

namespace nw {

class TForm1;

// "key=value" lines: captions, field texts, the order "Reihenfolge" and
// the example line, the focused control, the spinner, the pickers' dates,
// the selection list's entries and new names as shown, the tree's shown
// nodes, and where the controls a test clicks lie in window coordinates.
QString WindowState(TForm1& form);

// Writes WindowState to a file whenever it changes, checked every 50 ms;
// the file is replaced whole, so a reader never sees half of it.
//
// It also answers a barrier key, Pause, that no control uses: each press is
// swallowed and counted in the line "barrier=N" once every call queued
// before it has run. A test that presses it and waits for the count knows
// the window has handled every key and click it sent before, so it can
// check that something did not happen without waiting for a fixed time.
// The line "typeahead=1" stands while keys typed now would still join the
// item views' search of the keys before; it turns 0 once they no longer do.
class StateDump : public QObject {
  public:
    StateDump(TForm1& form, QString path);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void write();
    TForm1& form_;
    QString path_;
    QString last_;
    QTimer timer_;
    int barrier_ = 0;
    QElapsedTimer lastTextKey_;  // since the last key that typed a character
};

}  // namespace nw
