#pragma once

class QDialog;

namespace tessarin {

// A message or dialog in front of the program's other windows that takes the keyboard from them.
// A compositor may leave the keyboard with a full-screen window when a window of the same
// program opens over it (sway gives no focus to a window mapped over a full-screen one): the
// keys typed for the message would then reach the window behind, where Qt's modality drops
// them, and neither the message nor the window would answer until the user clicks the message.
// So the dialog is not modal for Qt; while it is open, keys that arrive at the program's other
// windows go to it and their mouse input waits, as under a modal dialog; when it closes, the
// window it belongs to has the keyboard again.

// Shows the dialog and returns at once, as QDialog::open() does.
void openInFront(QDialog* dialog);

// Shows the dialog and returns its result once it has closed, as QDialog::exec() does. While
// another modal window is open the dialog is that window's modal child (QDialog::exec()).
int execInFront(QDialog& dialog);

// The dialog that openInFront() or execInFront() shows now (the latest, if several), or null.
// Qt does not count it as a modal window, so the program asks here what stands in front.
QDialog* dialogInFront();

}  // namespace tessarin
