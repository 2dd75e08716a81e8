#pragma once

class QWidget;

// Shows the user guide (docs/user-guide.md, built into the program) in a window of its
// own beside `parent`, making it at the first call.
void showUserGuide(QWidget* parent);
