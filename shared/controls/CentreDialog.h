#pragma once

class QDialog;
class QWidget;

namespace juntamesa {

// Fits a dialog into the available area of its parent's screen (the primary screen without a
// parent), shrinking it where it is larger, and places it at the area's centre.
void centreDialog(QDialog &dialog, const QWidget *parent);

} // namespace juntamesa
