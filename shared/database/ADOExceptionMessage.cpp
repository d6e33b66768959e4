/*
 * Turns a caught exception into the Portuguese text the staff read. ADOExceptionMessage rethrows
 * the pointer to learn the exception's kind, rewords a clash on the table memberships, puts a
 * server-gone text in place when the session is broken, then adds the context and removes the
 * password. dataServiceErrorText starts from that result and appends what is known about the
 * write: outcome unknown, or nothing recorded.
 */
#include "shared/database/ADOExceptionMessage.h"

#include "platform/AdoConnection.h"
#include "platform/DatabaseError.h"

#include <utility>

namespace juntamesa {

namespace {

const auto NothingWritten = QStringLiteral("Nada foi gravado.");

QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(std::move(error));
    } catch (const DatabaseError &e) {
        return e.message();
    } catch (const std::bad_alloc &) {
        return QStringLiteral("Memória insuficiente para concluir a operação.");
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro inesperado no serviço de dados.");
    }
}

// The error is copied into the caller's storage because the exception may be gone once its handler
// is left. The result points into storage and must not outlive it; null means another kind of
// exception.
const DatabaseError *databaseError(std::exception_ptr error, DatabaseError &storage)
{
    try {
        std::rethrow_exception(std::move(error));
    } catch (const DatabaseError &e) {
        storage = e;
        return &storage;
    } catch (...) {
        return nullptr;
    }
}

// A table put into a group by another terminal at the same moment trips the unique index on the
// memberships; the staff need to know what happened, in their words.
QString explained(const QString &text)
{
    if (!text.contains(QStringLiteral("MESAJUNCAO_MESA"), Qt::CaseInsensitive)
        && !text.contains(QStringLiteral("MESAJUNCAO.NRMESA"), Qt::CaseInsensitive))
        return text;
    return QStringLiteral("Uma das mesas já pertence a outro agrupamento (outro terminal a agrupou "
                          "ao mesmo tempo). Confira as mesas e tente de novo. ")
        + u'(' + text.trimmed() + u')';
}

} // namespace

QString ADOExceptionMessage(const std::exception_ptr &error, const AdoConnection &connection,
                            const QString &context)
{
    QString text = error ? explained(describe(error))
                         : QStringLiteral("Erro inesperado no serviço de dados.");
    DatabaseError storage {QString()};
    const DatabaseError *known = error ? databaseError(error, storage) : nullptr;
    // An error that names no fault of its own, met on a session that is gone.
    if (connection.isBroken() && (!known || known->fault() == Fault::Other))
        text = staffText(Fault::ServerGone, connection.databaseDescription(), text.trimmed());
    if (!context.isEmpty())
        text = context + QStringLiteral(": ") + text;
    // Comes last so that the context and the database's own wording pass through it as well.
    return connection.withoutPassword(text);
}

QString dataServiceErrorText(const std::exception_ptr &error, const AdoConnection &connection,
                             bool writes)
{
    QString text = ADOExceptionMessage(error, connection, QString());
    DatabaseError storage {QString()};
    const DatabaseError *known = error ? databaseError(error, storage) : nullptr;
    // Tested before the plain write case: with the outcome unknown, the text must not claim that
    // nothing was recorded.
    if (known && known->outcomeUnknown())
        return text
            + QStringLiteral(" A confirmação da gravação não chegou: confira as mesas antes de "
                             "tentar de novo.");
    if (!writes || connection.lastTransactionCommitted()
        || text.endsWith(NothingWritten, Qt::CaseInsensitive))
        return text;
    // "Falha" becomes "Falha. Nada foi gravado.", while a text already ending in "." or ")" gains
    // just a space before the sentence.
    if (text.endsWith(u'.') || text.endsWith(u')'))
        text += u' ';
    else
        text += QStringLiteral(". ");
    return text + NothingWritten;
}

} // namespace juntamesa
