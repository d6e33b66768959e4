/*
 * Turns the server part of a connection string into the host, port and option text that Qt's
 * PostgreSQL driver takes. The hosts are read first, because their count decides which port lists
 * are valid and whether a session target is filled in. The helpers check the values on the way,
 * and the first bad one ends the call with a DatabaseError.
 */
#include "platform/PostgresConnectOptions.h"

#include "platform/DatabaseError.h"

#include <QRegularExpression>

namespace juntamesa {

namespace {

QString firstOf(const ConnectionString &text, std::initializer_list<QStringView> keys)
{
    // The first key that has a value decides, even if trimming leaves it empty; the keys after it
    // are not looked at.
    for (const QStringView key : keys) {
        if (const auto value = text.value(key))
            return value->trimmed();
    }
    return {};
}

QStringList hostsOf(const QString &host)
{
    QStringList hosts = host.split(u',');
    for (QString &name : hosts) {
        name = name.trimmed();
        // Splitting an empty text gives one empty entry, so a string without a host passes with a
        // count of 1. In a list such as "h1,,h2" the empty name is refused.
        if (name.isEmpty() && hosts.size() > 1)
            throw DatabaseError(
                QStringLiteral("Lista de servidores inválida na string de conexão: %1").arg(host));
    }
    return hosts;
}

QStringList portsOf(const QString &port, qsizetype hostCount)
{
    if (port.isEmpty())
        return {};
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,5}$"));
    QStringList ports = port.split(u',');
    for (QString &each : ports) {
        each = each.trimmed();
        // The pattern allows at most five digits, so toInt() cannot overflow; the range check then
        // refuses 0 and 65536 to 99999.
        if (!number.match(each).hasMatch() || each.toInt() < 1 || each.toInt() > 65535)
            throw DatabaseError(
                QStringLiteral("Porta inválida na string de conexão: %1").arg(port));
    }
    // Several ports pair with the hosts by position: 3 hosts take 1 or 3 ports, while 2 are
    // refused.
    if (ports.size() != 1 && ports.size() != hostCount)
        throw DatabaseError(QStringLiteral("A string de conexão tem %1 servidores e %2 portas: "
                                           "informe uma porta para todos ou uma para cada.")
                                .arg(hostCount)
                                .arg(ports.size()));
    return ports;
}

// Only libpq's own words pass: the options text is split at spaces, so that free text could
// smuggle in another key.
QString oneOf(const ConnectionString &text, QStringView key, const QStringList &allowed)
{
    // Lower case lets "Require" pass as "require"; an empty result means the option is left out.
    QString value = firstOf(text, {key}).toLower();
    if (!value.isEmpty() && !allowed.contains(value))
        throw DatabaseError(QStringLiteral("Valor inválido para %1 na string de conexão: %2. "
                                           "Use um destes: %3.")
                                .arg(key.toString(), value, allowed.join(QStringLiteral(", "))));
    return value;
}

} // namespace

PostgresConnectOptions postgresConnectOptions(const ConnectionString &text)
{
    PostgresConnectOptions result;
    result.host = firstOf(text, {u"Host", u"Server", u"Data Source"});
    const QStringList hosts = hostsOf(result.host);
    result.host = hosts.join(u',');
    const QStringList ports = portsOf(firstOf(text, {u"Port"}), hosts.size());
    QStringList options;
    // Qt's driver writes its port number once; a list goes to libpq through the options.
    if (ports.size() == 1)
        result.port = ports.first().toInt();
    else if (!ports.isEmpty())
        options.append(QStringLiteral("port=") + ports.join(u','));
    const QString sslMode = oneOf(text, u"SSL Mode",
                                  {QStringLiteral("disable"), QStringLiteral("allow"),
                                   QStringLiteral("prefer"), QStringLiteral("require"),
                                   QStringLiteral("verify-ca"), QStringLiteral("verify-full")});
    if (!sslMode.isEmpty())
        options.append(QStringLiteral("sslmode=") + sslMode);
    QString target = oneOf(text, u"Target Session Attrs",
                           {QStringLiteral("any"), QStringLiteral("read-write"),
                            QStringLiteral("read-only"), QStringLiteral("primary"),
                            QStringLiteral("standby"), QStringLiteral("prefer-standby")});
    // By default libpq settles for the first server that accepts the connection, which could be a
    // standby that refuses writes.
    if (target.isEmpty() && hosts.size() > 1)
        target = QStringLiteral("read-write");
    if (!target.isEmpty())
        options.append(QStringLiteral("target_session_attrs=") + target);
    // Each option brings its own leading semicolon: hosts "a,b" with ports "5432,5433" give
    // ";port=5432,5433;target_session_attrs=read-write".
    for (const QString &option : std::as_const(options))
        result.options += u';' + option;
    return result;
}

} // namespace juntamesa
