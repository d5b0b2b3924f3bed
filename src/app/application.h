#pragma once

class QApplication;

namespace tessarin {

class InstanceServer;

// Creates the three windows in their order (main window, About, shortcut keys), shows the main
// window and runs the event loop until it closes. Returns the loop's exit code. `instance`, the
// address claimed for this program (or none), answers the requests of other processes there
// (commands, a second start).
int runApplication(QApplication& app, InstanceServer* instance);

}  // namespace tessarin
