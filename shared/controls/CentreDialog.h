#pragma once

class QDialog;
class QWidget;

namespace juntamesa {

// Places a dialog at the centre of its parent window, or of the primary screen without one.
void centreDialog(QDialog &dialog, const QWidget *parent);

} // namespace juntamesa
