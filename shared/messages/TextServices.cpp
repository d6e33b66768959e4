/*
 * Small text helpers without state, for blank checks, column widths and the footer line.
 */
#include "shared/messages/TextServices.h"

namespace juntamesa {

bool EmptyString(const QString &text)
{
    return text.trimmed().isEmpty();
}

QString Ajusta(const QString &text, int width)
{
    // A negative width is raised to 0 because left() returns the whole text for negative lengths;
    // "12345" at width 3 gives "123".
    return text.size() <= width ? text : text.left(qMax(width, 0));
}

QString MontaRodapeGeral(bool menuFiscal, const QString &codTela, const QString &mostraVersao)
{
    QString footer;
    if (menuFiscal)
        footer += QStringLiteral("F1 - Menu Fiscal - ");
    footer += codTela.left(1).toUpper() + codTela.mid(1).toLower();
    if (mostraVersao == u"S")
        footer += QStringLiteral(" - v") + QStringLiteral(JUNTAMESA_VERSION);
    return footer;
}

} // namespace juntamesa
