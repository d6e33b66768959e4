#pragma once

#include <QCommandLineParser>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace juntamesa {

// What QCommandLineParser refused, in the staff's words, naming the option: the text of a usage
// error of juntamesa and of juntamesa-host.
inline QString optionError(const QCommandLineParser &parser)
{
    QStringList unknown;
    for (const QString &name : parser.unknownOptionNames())
        unknown.append((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
    if (!unknown.isEmpty())
        return QStringLiteral("opção desconhecida: %1").arg(unknown.join(QStringLiteral(", ")));
    static const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
    const QString option = quoted.match(parser.errorText()).captured(1);
    return parser.errorText().startsWith(QStringLiteral("Missing"))
        ? QStringLiteral("falta o valor de %1").arg(option)
        : QStringLiteral("%1 não leva valor").arg(option);
}

} // namespace juntamesa
