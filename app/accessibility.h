#pragma once
// Names and descriptions for assistive technology, and the keyboard route to
// the picture buttons.

namespace nw {

class TForm1;

// Gives every control of the window that a user reaches a German accessible
// name (and a description where its caption does not say what it does), sets
// the labels as buddies of their fields and lets the Tab key reach the
// picture buttons. Runs once, when the window has been built.
void describeControls(TForm1& form);

}  // namespace nw
