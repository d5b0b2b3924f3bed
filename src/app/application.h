#pragma once

class QApplication;

namespace tessarin {

// Creates the three windows in their order (main window, About, shortcut keys), shows the main
// window and runs the event loop until it closes. Returns the loop's exit code.
int runApplication(QApplication& app);

}  // namespace tessarin
