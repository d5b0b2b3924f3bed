#pragma once

#include <QString>

class QDateTime;
class QFileDialog;
class QWidget;

namespace tessarin {

// The save dialog of a picture, shared by every window that saves one: the types "jpeg(*.jpg)"
// and "png(*.png)", a name typed without a suffix gets the chosen type's, Qt's own dialog on
// Linux and the system's where the platform has one of its own.
QFileDialog* makeSaveImageDialog(QWidget* parent);

// Proposes the moment's time stamp as the file name, "yyyymmdd-hhnnss", replacing whatever was
// chosen before, and sets the suffix of the type now chosen for a name without one.
void proposeSaveImageName(QFileDialog& dialog, const QDateTime& moment);

// The suffix of a type filter's first pattern ("png" for "png(*.png)"); "jpg" for one without.
QString saveImageFilterSuffix(const QString& filter);

// Whether file dialogs are the system's own (Windows) rather than Qt's.
bool useNativeFileDialogs();

}  // namespace tessarin
