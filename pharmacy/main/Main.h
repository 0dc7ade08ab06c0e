#pragma once

class QMainWindow;

// The entry point: runs in this order before the first screen, then shows the root in the
// host's window.
void runApp(QMainWindow* window);
