#pragma once

class QWidget;

namespace juntamesa {

// Translates the form's title and the texts of its labels and buttons through the installed
// translators (context "juntamesa"); texts without a translation stay as they are.
void Trad(QWidget *form);

} // namespace juntamesa
