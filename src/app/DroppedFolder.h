#pragma once

#include <QString>

class QMimeData;

// The folder that a drag brings, in the folder chooser's form: set only when the drag holds
// exactly one item, a local folder. Anything else is not taken.
QString droppedFolder(const QMimeData* data);
