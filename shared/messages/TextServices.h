#pragma once

#include <QString>

namespace juntamesa {

// True for an empty text or one made of blanks only.
bool EmptyString(const QString &text);

// Fits a stored value such as a table number to a column: unchanged up to width, cut to width.
QString Ajusta(const QString &text, int width);

// The screen's footer: "F1 - Menu Fiscal - " when menuFiscal, the screen code capitalised
// ("Dul47152") and " - v<version>" when mostraVersao is "S".
QString MontaRodapeGeral(bool menuFiscal, const QString &codTela, const QString &mostraVersao);

} // namespace juntamesa
