#pragma once
// Names and descriptions for assistive technology, and the keyboard route to
// the picture buttons.

class QWidget;

namespace nw {

// Gives every control of the main window that a user reaches a German
// accessible name (and a description where its caption does not say what it
// does), sets the labels as buddies of their fields and lets the Tab key
// reach the picture buttons. Runs once, when the window has been built; it finds the
// controls by their object names.
void describeControls(QWidget& window);

}  // namespace nw
