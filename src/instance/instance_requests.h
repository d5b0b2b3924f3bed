#pragma once

#include "instance/instance_command.h"

namespace tessarin {

class MainWindow;

// What the running program does for a request of another process, and the answer it gives:
// the commands act as their shortcuts do and say what was done, or why they cannot act now
// (capture mode, or one of the program's windows or messages open in front of the tool bar).
InstanceAnswer answerInstanceRequest(MainWindow& form, const InstanceRequest& request);

}  // namespace tessarin
