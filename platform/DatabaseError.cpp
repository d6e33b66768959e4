/*
 * Sorts an engine's error into a Fault and words that fault for the staff in Portuguese.
 * classifyFault() picks a code table by the shape of the native code and falls back to searching
 * the engine's text when the code settles nothing. staffText() then joins the sentence for the
 * fault to the engine's own text, and engineTextOf() gives that text as one line. The functions
 * share no mutable state and do not call one another across those steps: the caller carries the
 * Fault from one to the next, and into DatabaseError.
 */
#include "platform/DatabaseError.h"

#include <QSqlError>

namespace juntamesa {

namespace {

// SQLite's primary result codes (the low byte of an extended code).
enum SqliteCode {
    Busy = 5,
    LockedCode = 6,
    ReadOnlyCode = 8,
    IoErr = 10,
    Corrupt = 11,
    Full = 13,
    CantOpen = 14,
    Auth = 23,
    NotADb = 26,
};

// Takes a primary or an extended result code. Codes without a case give Fault::Other, which lets
// classifyFault() go on to the message text.
Fault sqliteFault(int code)
{
    // SQLITE_IOERR_SHMSIZE: the shared-memory file could not grow, which is a disk without room
    // for its next 32 KiB.
    constexpr int IoErrShmSize = 10 | (19 << 8);
    // Must come before the mask below: the code is 10 + 19 * 256 = 4874, whose low byte is 10, so
    // the switch would report it as IoError and staff would be told to check the disk rather than
    // to free space.
    if (code == IoErrShmSize)
        return Fault::DiskFull;
    // Dropping the higher bits lets one case serve a whole family: 261 (5 + 256) becomes 5 and is
    // Locked, as plain Busy is.
    switch (code & 0xff) {
    case Busy:
    case LockedCode:
        return Fault::Locked;
    case ReadOnlyCode:
        return Fault::ReadOnly;
    case IoErr:
        return Fault::IoError;
    case Corrupt:
        return Fault::Damaged;
    case NotADb:
        return Fault::NotADatabase;
    case Full:
        return Fault::DiskFull;
    case CantOpen: // the file exists, as connecting checks: its folder or mode forbids writing
        return Fault::ReadOnly;
    case Auth:
        return Fault::PermissionDenied;
    // Constraint failures (primary code 19) end here, since the code alone is not mapped to a
    // fault; a foreign key is recognised later by its text.
    default:
        return Fault::Other;
    }
}

// PostgreSQL's SQLSTATE, by class and by code.
Fault sqlStateFault(const QString &state)
{
    // Matched whole and with distinct codes, so the order of entries does not matter, unlike the
    // fragments in textFault().
    static const struct
    {
        const char *code;
        Fault fault;
    } codes[] = {
        {"53100", Fault::DiskFull},         {"58030", Fault::IoError},
        {"25006", Fault::ReadOnly},         {"XX001", Fault::Damaged},
        {"XX002", Fault::Damaged},          {"55P03", Fault::Locked},
        {"57014", Fault::Locked},           {"40P01", Fault::Locked},
        {"28P01", Fault::PasswordRefused},  {"28000", Fault::PasswordRefused},
        {"42501", Fault::PermissionDenied}, {"57P01", Fault::ServerGone},
        {"23503", Fault::ParentGone},       {"57P02", Fault::ServerGone},
        {"57P03", Fault::Unreachable},
    };
    for (const auto &entry : codes) {
        if (state == QLatin1String(entry.code))
            return entry.fault;
    }
    // The whole connection-exception class counts as a lost session: 08006 and 08003 both give
    // ServerGone. The exact codes are tried first, so a single 08 code could be given another
    // fault in the table.
    if (state.startsWith(QLatin1String("08")))
        return Fault::ServerGone;
    return Fault::Other;
}

// Texts of client libraries that carry no code: libpq before or after the session, psqlODBC.
Fault textFault(const QString &text)
{
    // Order decides, as the first fragment found wins. libpq can report a refused password as
    // "connection to server at ... failed: FATAL: password authentication failed ...", which holds
    // two of these fragments; the password entries stand above "connection to server" so that it
    // gives PasswordRefused and not Unreachable. Keep the specific causes above the general ones.
    static const struct
    {
        const char *fragment;
        Fault fault;
    } fragments[] = {
        {"password authentication failed", Fault::PasswordRefused},
        {"no password supplied", Fault::PasswordRefused},
        {"authentication failed", Fault::PasswordRefused},
        {"permission denied", Fault::PermissionDenied},
        {"server closed the connection", Fault::ServerGone},
        {"no connection to the server", Fault::ServerGone},
        {"terminating connection", Fault::ServerGone},
        {"connection dead", Fault::ServerGone},
        {"could not send", Fault::ServerGone},
        {"could not receive", Fault::ServerGone},
        {"connection to server", Fault::Unreachable},
        {"could not connect", Fault::Unreachable},
        {"connection refused", Fault::Unreachable},
        {"timeout expired", Fault::Unreachable},
        {"could not translate host name", Fault::Unreachable},
        {"the database system is", Fault::Unreachable},
        {"database or disk is full", Fault::DiskFull},
        {"disk i/o error", Fault::IoError},
        {"readonly database", Fault::ReadOnly},
        {"malformed", Fault::Damaged},
        {"not a database", Fault::Damaged},
        {"database is locked", Fault::Locked},
        {"foreign key", Fault::ParentGone},
        {"lock timeout", Fault::Locked},
        {"statement timeout", Fault::Locked},
        {"canceling statement", Fault::Locked},
    };
    for (const auto &entry : fragments) {
        // Ignoring case lets the lower-case "foreign key" match SQLite's "FOREIGN KEY constraint
        // failed".
        if (text.contains(QLatin1String(entry.fragment), Qt::CaseInsensitive))
            return entry.fault;
    }
    return Fault::Other;
}

// Only Locked, NoAnswer and NotReplicated show waitLimit, in seconds; a caller reporting one of
// them has to pass the real limit, or the sentence says 0 s.
QString whatHappened(Fault fault, const QString &database, int waitLimit)
{
    switch (fault) {
    case Fault::DiskFull:
        return QStringLiteral("O disco do banco de dados (%1) está cheio. Libere espaço no disco e "
                              "tente de novo.")
            .arg(database);
    case Fault::IoError:
        return QStringLiteral("O disco do banco de dados (%1) falhou ao ler ou gravar. Verifique o "
                              "disco e tente de novo; se continuar, chame o suporte.")
            .arg(database);
    case Fault::ReadOnly:
        return QStringLiteral("O banco de dados (%1) não aceita gravação: o arquivo ou a pasta "
                              "está somente para leitura. Peça ao suporte que libere a gravação e "
                              "tente de novo.")
            .arg(database);
    case Fault::Damaged:
        return QStringLiteral("O banco de dados (%1) está danificado. Não use este banco; chame o "
                              "suporte para restaurar a cópia de segurança.")
            .arg(database);
    case Fault::Locked:
        return QStringLiteral("Outro terminal está segurando estas mesas (%1) e a espera passou do "
                              "tempo limite de %2 s. Aguarde um instante e tente de novo.")
            .arg(database)
            .arg(waitLimit);
    case Fault::NoAnswer:
        return QStringLiteral("O servidor do banco de dados (%1) não responde: a espera passou do "
                              "tempo limite de %2 s. Aguarde um instante e tente de novo.")
            .arg(database)
            .arg(waitLimit);
    case Fault::Unreachable:
        return QStringLiteral("Não foi possível conectar ao banco de dados (%1): o servidor não "
                              "está acessível. Verifique a rede e se o servidor está ligado, e "
                              "tente de novo.")
            .arg(database);
    case Fault::ServerGone:
        return QStringLiteral("A conexão com o banco de dados foi perdida (%1). Tente de novo; a "
                              "próxima operação conecta outra vez.")
            .arg(database);
    case Fault::PasswordRefused:
        return QStringLiteral("Não foi possível conectar ao banco de dados (%1): o usuário ou a "
                              "senha foi recusado. Confira o usuário e a senha da conexão.")
            .arg(database);
    case Fault::PermissionDenied:
        return QStringLiteral("O usuário da conexão não tem permissão para esta operação no banco "
                              "de dados (%1). Peça ao suporte que conceda a permissão.")
            .arg(database);
    case Fault::FileReplaced:
        return QStringLiteral("O arquivo do banco de dados (%1) foi substituído por outro enquanto "
                              "estava aberto. Tente de novo: a próxima operação usa o arquivo "
                              "novo.")
            .arg(database);
    case Fault::FileMissing:
        return QStringLiteral("O arquivo do banco de dados não existe: %1. Confira o caminho em "
                              "Data Source na conexão do terminal.")
            .arg(database);
    case Fault::NotReplicated:
        return QStringLiteral("O servidor principal do banco de dados (%1) gravou a operação, mas "
                              "o servidor de reserva não confirmou a cópia dentro do tempo limite "
                              "de %2 s: ela pode estar gravada só no servidor principal e se "
                              "perderia com ele. Confira as mesas e peça ao suporte que verifique "
                              "o servidor de reserva.")
            .arg(database)
            .arg(waitLimit);
    case Fault::ParentGone:
        return QStringLiteral("Outro terminal removeu ou mudou um registro de que esta operação "
                              "depende (%1). Confira as mesas e tente de novo.")
            .arg(database);
    case Fault::NotADatabase:
        return QStringLiteral("O %1 não é um banco de dados do agrupamento de mesas (está vazio "
                              "ou é de outro programa) e ficou como estava. Confira o "
                              "caminho em Data Source na conexão do terminal; só \"juntamesa db "
                              "init\" cria um banco novo.")
            .arg(database);
    // No sentence fits an unsorted error. The empty result tells staffText() to show the engine's
    // text alone, and a Fault added without a case here ends the same way.
    case Fault::Other:
        break;
    }
    return {};
}

} // namespace

// m_utf8 is built from m_message, not from the parameter, which has been moved from by then. This
// relies on m_message being declared before m_utf8 in the class, as members are initialised in
// declaration order. Keeping the bytes in the object lets what() return a pointer that lives as
// long as the exception, with no conversion inside a noexcept call.
DatabaseError::DatabaseError(QString message, QString nativeCode, Fault fault)
    : m_message(std::move(message))
    , m_nativeCode(std::move(nativeCode))
    , m_fault(fault)
    , m_utf8(m_message.toUtf8())
{
}

Fault classifyFault(const QString &nativeCode, const QString &engineText)
{
    // An SQLSTATE has five characters; SQLite's codes, extended or not, have at most four digits.
    bool numeric = false;
    // Text that is no number, an empty code included, leaves numeric false, so neither code table
    // is used and the message text decides.
    const int code = nativeCode.toInt(&numeric);
    Fault fault = Fault::Other;
    // The length is tested before the number because many SQLSTATEs are all digits: 57014 would
    // otherwise be masked as a SQLite code to 182 and lose its meaning of Locked.
    if (nativeCode.size() == 5)
        fault = sqlStateFault(nativeCode);
    else if (numeric && code > 0)
        fault = sqliteFault(code);
    // A code that maps to a fault outranks the text. With SQLite's 787, the low byte 19 gives
    // Other, and then "FOREIGN KEY constraint failed" gives ParentGone.
    return fault == Fault::Other ? textFault(engineText) : fault;
}

// Returns an empty string only when the fault has no sentence and engineText is empty too; text
// from engineTextOf() rules that out.
QString staffText(Fault fault, const QString &database, const QString &engineText, int waitLimit)
{
    QString text = whatHappened(fault, database, waitLimit);
    if (text.isEmpty())
        return engineText;
    // Avoids ending the sentence with an empty pair of parentheses.
    if (engineText.isEmpty())
        return text;
    return text + QStringLiteral(" (") + engineText + u')';
}

// One line: the drivers break theirs for a terminal.
QString engineTextOf(const QSqlError &error)
{
    // simplified() turns each run of spaces and line breaks into one space and trims the ends, so
    // text made only of white space counts as empty and the next source is tried.
    QString text = error.databaseText().simplified();
    if (text.isEmpty())
        text = error.driverText().simplified();
    if (text.isEmpty())
        text = QStringLiteral("Erro desconhecido do banco de dados.");
    return text;
}

} // namespace juntamesa
