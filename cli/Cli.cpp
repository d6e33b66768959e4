/*
 * Turns one command line into a call and an exit status. run parses the options, answers help and
 * version itself, and passes the remaining words to the database commands, the audit listing, the
 * packet printer or runOperation. Commands that need the database here open a DataModule, which
 * publishes its connected module in the global rdmJuntarMesa until the command returns. Results go
 * to out and error messages to err. A UsageFault thrown by a command ends as exit status 2 and any
 * other exception as 1, both translated in run.
 */
#include "cli/Cli.h"

#include "cli/AuditedWrites.h"
#include "cli/DbCheck.h"
#include "cli/GroupingRepair.h"
#include "cli/OptionError.h"
#include "cli/PacketCommand.h"
#include "cli/PacketTable.h"
#include "cli/Progress.h"
#include "cli/Synth.h"
#include "db/DbSchema.h"
#include "db/DemoTerminalContext.h"
#include "platform/DataPacketFile.h"
#include "platform/Windows1252.h"
#include "server/Srv_Dul47152.h"
#include "server/TrdmJuntarMesa.h"
#include "shared/database/ADOExceptionMessage.h"
#include "shared/terminal/TerminalContextPath.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <functional>
#include <memory>
#include <optional>

namespace juntamesa::cli {

namespace {

// How a read's packet is printed. The db and audit commands are not handed it, so --format changes
// nothing there.
enum class Format { Xml, Table };

// One entry of the dispatch table. The same list of names serves the usage text, the check of the
// argument count and the message about a wrong count, so these agree by construction.
struct Operation
{
    QStringList arguments; // names shown in the usage text
    // Called only after the count was checked, so it may index the list without testing its size.
    // It is empty for the writes that runAuditedGroupWrite carries out; calling an empty
    // std::function throws std::bad_function_call.
    std::function<ResultVariant(const QStringList &)> call;
};

// Integer arguments are whole decimal numbers; anything else is a usage error.
struct UsageFault
{
    // The whole message for the user. run prints it as it stands, without the usage text that
    // usageError adds.
    QString text;
};

// Converts in base 10 and throws UsageFault for "", "7a", "1.5" or a number beyond the range of
// int, such as 3000000000. A negative number passes, as no range is checked here; name only serves
// the message.
int integerArgument(const QString &text, const QString &name)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // The flag has to be tested, because toInt also returns 0 on failure. The two-argument arg()
    // fills both places in one pass, so a "%1" typed by the user is printed as typed.
    if (!ok)
        throw UsageFault {QStringLiteral("%1 deve ser um número inteiro: %2").arg(name, text)};
    return value;
}

// The operations that share the plain path in runOperation: look up, check the count, connect,
// call, print. getAdiantamento and the commands of runGroupingRepair are dispatched before this
// table is consulted and are not listed in it.
const QMap<QString, Operation> &operations()
{
    // Built on the first call and kept for the whole process, so references and iterators into it
    // stay valid. QMap keeps its keys sorted, so the usage text lists the operations by name, not
    // in the order written here.
    static const QMap<QString, Operation> table = {
        {QStringLiteral("getRetornaMesas"),
         {{QStringLiteral("CDFILIAL"), QStringLiteral("CDLOJA")},
          [](const QStringList &a) { return getRetornaMesas(a[0], a[1]); }}},
        {QStringLiteral("getVerificaJuncao"),
         {{QStringLiteral("CDFILIAL"), QStringLiteral("CDLOJA"), QStringLiteral("NRJUNMESA")},
          [](const QStringList &a) { return getVerificaJuncao(a[0], a[1], a[2]); }}},
        {QStringLiteral("getNrJuncao"),
         {{QStringLiteral("CDFILIAL"), QStringLiteral("CDLOJA")},
          [](const QStringList &a) { return getNrJuncao(a[0], a[1]); }}},
        {QStringLiteral("getMesas"),
         {{QStringLiteral("CDFILIAL"), QStringLiteral("CDLOJA")},
          [](const QStringList &a) { return getMesas(a[0], a[1]); }}},
        {QStringLiteral("getPosicoesMesas"),
         {{QStringLiteral("CDFILIAL"), QStringLiteral("CDLOJA"), QStringLiteral("NRJUNMESA")},
          [](const QStringList &a) { return getPosicoesMesas(a[0], a[1], a[2]); }}},
        // The group writes run through runAuditedGroupWrite, each with its audit entry.
        {QStringLiteral("setICriaJuncao"),
         {{QStringLiteral("CDFILIAL"), QStringLiteral("CDLOJA"), QStringLiteral("LISTA_MESAS")},
          {}}},
        {QStringLiteral("setInsereMesa"),
         {{QStringLiteral("CDFILIAL"), QStringLiteral("CDLOJA"), QStringLiteral("NRJUNMESA"),
           QStringLiteral("LISTA_MESAS")},
          {}}},
        {QStringLiteral("setNrLugarMesa"),
         {{QStringLiteral("CDFILIAL"), QStringLiteral("CDLOJA"), QStringLiteral("NRVENDAREST"),
           QStringLiteral("NRPRODCOMVEN"), QStringLiteral("NRLUGARMESA"),
           QStringLiteral("NOVO_LUGAR")},
          [](const QStringList &a) {
              // Arguments are evaluated before the call is entered, so a NOVO_LUGAR of "7a" throws
              // before the write starts and the command exits with 2. The connection is already
              // open by then.
              return setNrLugarMesa(a[0], a[1], a[2], a[3], a[4],
                                    integerArgument(a[5], QStringLiteral("NOVO_LUGAR")));
          }}},
        {QStringLiteral("setNrPesMesaVen"),
         {{QStringLiteral("CDFILIAL"), QStringLiteral("CDLOJA"), QStringLiteral("NRMESA"),
           QStringLiteral("NRVENDAREST"), QStringLiteral("VALOR")},
          [](const QStringList &a) {
              // As with NOVO_LUGAR, a VALOR that is no integer throws before setNrPesMesaVen is
              // entered.
              return setNrPesMesaVen(a[0], a[1], a[2], a[3],
                                     integerArgument(a[4], QStringLiteral("VALOR")));
          }}},
    };
    return table;
}

// Writes to the stream it is given: out when help was asked for, err after a mistake.
void printUsage(QTextStream &stream)
{
    stream << "uso: juntamesa [--format xml|table] [--operador CÓDIGO] OPERAÇÃO ARGUMENTOS...\n"
              "     juntamesa db init | db demo | db check | db synth VENDAS_FECHADAS\n"
              "     juntamesa packet [--code-page PÁGINA] ARQUIVO   (XML ou binário)\n"
              "     juntamesa audit   (registros de auditoria aguardando ou recusados)\n"
              "     juntamesa -h | --help | --version\n\n"
              "A conexão vem de JUNTAMESA_CONEXAO, de um arquivo juntamesa.conexao ou do banco\n"
              "SQLite embutido. Operações:\n";
    for (auto it = operations().cbegin(); it != operations().cend(); ++it)
        stream << "  " << it.key() << ' ' << it->arguments.join(u' ') << '\n';
    // Written by hand because getAdiantamento has no entry in the table; the line must follow the
    // argument check in runOperation.
    stream << "  getAdiantamento CDFILIAL CDLOJA NRMESA    (imprime S ou N)\n";
    stream << groupingRepairUsage();
}

// The usage text followed by what a script needs to know: formats, connection and exit codes.
void printHelp(QTextStream &out)
{
    printUsage(out);
    // The exit codes described here are those of ExitCode in cli/Cli.h and must change together
    // with them.
    out << "\nUma leitura imprime o pacote de dados em XML (--format table: uma tabela para\n"
           "pessoas); uma escrita não imprime nada; getAdiantamento imprime S ou N.\n\n"
           "Banco de dados:\n"
           "  db init                  cria o esquema (SQLite ou PostgreSQL)\n"
           "  db check                 mostra o motor, o esquema e a replicação; sai com 1 e o\n"
           "                           motivo quando um agrupamento gravado pode se perder\n"
           "  db demo                  cria a loja de demonstração (filial 0001, loja 01) e o\n"
           "                           contexto do terminal em\n"
           "                           ~/.local/share/juntamesa/PARAMETROSVEK.CDS\n"
           "  db synth VENDAS_FECHADAS substitui a loja 0001/01 por 400 mesas e um histórico\n"
           "                           de VENDAS_FECHADAS vendas fechadas (testes de carga)\n\n"
           "String de conexão (Chave=Valor;...), a primeira que existir:\n"
           "  1. a variável de ambiente JUNTAMESA_CONEXAO;\n"
           "  2. a primeira linha que não seja vazia nem comentário # do primeiro destes\n"
           "     arquivos que tiver uma: juntamesa.conexao ao lado do executável,\n"
           "     ~/.config/juntamesa/juntamesa.conexao ($XDG_CONFIG_HOME),\n"
           "     /etc/juntamesa/juntamesa.conexao;\n"
           "  3. o banco SQLite ~/.local/share/juntamesa/juntamesa.db, criado no primeiro uso.\n"
           "  Provider=SQLite;Data Source=ARQUIVO\n"
           "  Provider=PostgreSQL;Host=...;Port=...;Database=...;User ID=...;Password=...\n"
           "  Provider=MSDASQL;Driver={...};...   ou   Provider=MSDASQL;DSN=...\n"
           "  Provider=MSDAORA.1;Data Source=...;User ID=...;Password=...   (Oracle)\n"
           "  A senha nunca aparece em mensagens de erro.\n\n"
           "Código de saída:\n"
           "  0  a operação terminou\n"
           "  1  a operação falhou; o texto do erro vai para a saída de erro\n"
           "  2  uso incorreto (operação desconhecida, argumentos a mais ou a menos, número\n"
           "     inválido); nada foi feito\n\n"
           "Veja também: man juntamesa\n";
}

// A usage error: what was wrong, then the usage.
int usageError(QTextStream &err, const QString &what)
{
    err << "juntamesa: " << what << '\n';
    printUsage(err);
    return UsageError;
}

// The options, wherever they stand on the line (before the operation or after it); "--" ends
// them, so that an argument may start with "-".
struct Options
{
    // The order of these members matters: parseOptions fills the struct by position.
    bool help = false;
    bool version = false;
    Format format = Format::Xml;
    // Empty when not given; run refuses a value for any command but packet.
    QString codePage;
    QString operatorCode; // the operator an audited write's entry names
    QStringList rest; // the operation and its arguments
};

// Returns nothing and sets error when an option is unknown, lacks its value or names an unknown
// format; error is left alone on success. The caller prints the usage, so nothing is written here.
std::optional<Options> parseOptions(const QStringList &arguments, QString &error)
{
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList {QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption format(QStringLiteral("format"), QString(), QStringLiteral("FORMATO"));
    const QCommandLineOption codePage(QStringLiteral("code-page"), QString(),
                                      QStringLiteral("PÁGINA"));
    const QCommandLineOption operatorCode(QStringLiteral("operador"), QString(),
                                          QStringLiteral("CÓDIGO"));
    parser.addOptions({help, version, format, codePage, operatorCode});
    // parse() skips the first entry as the program name, and run receives the arguments without
    // one, so a name is put in front; otherwise the operation itself would be lost. Unlike
    // process(), parse() returns on a mistake instead of ending the program.
    if (!parser.parse(QStringList {QStringLiteral("juntamesa")} + arguments)) {
        error = optionError(parser);
        return std::nullopt;
    }
    Options options {
        parser.isSet(help),     parser.isSet(version),      Format::Xml,
        parser.value(codePage), parser.value(operatorCode), parser.positionalArguments()};
    const QString formatName = parser.value(format);
    // value() is empty when --format is absent, and isSet tells that case from an empty value
    // given on purpose: no option leaves Xml in place, while "--format=" is refused like any
    // unknown name.
    if (formatName == QStringLiteral("table"))
        options.format = Format::Table;
    else if (parser.isSet(format) && formatName != QStringLiteral("xml")) {
        error = QStringLiteral("formato desconhecido: %1 (xml ou table)").arg(formatName);
        return std::nullopt;
    }
    return options;
}

// "getMesas leva 2 argumentos (CDFILIAL CDLOJA), não 3"
QString argumentCountError(const QString &name, const QStringList &expected, qsizetype given)
{
    return QStringLiteral("%1 leva %2 argumento(s) (%3), não %4")
        .arg(name)
        .arg(expected.size())
        .arg(expected.join(u' '))
        .arg(given);
}

// The data module lives for one command, as it does for one use of the screen. Only "db init"
// and "db demo" create a SQLite file that does not exist.
class DataModule
{
public:
    // Connects at once and throws if that fails; the destructor then does not run, and the global
    // pointer was never set. Only one instance may live at a time, because the end of any one
    // clears the pointer for all.
    explicit DataModule(bool createMissingFile = false)
    {
        // Must come before setConnected, since connecting is the moment when a missing file is
        // created or refused.
        m_module.adcJuntarMesa.setCreateMissingFile(createMissingFile);
        // Published once connected: a failure leaves the module half made, then gone.
        m_module.adcJuntarMesa.setConnected(true);
        rdmJuntarMesa = &m_module;
    }
    // The body runs before m_module is destroyed, so the global never points at a module that is
    // already gone.
    ~DataModule() { rdmJuntarMesa = nullptr; }
    TrdmJuntarMesa &module() { return m_module; }

private:
    TrdmJuntarMesa m_module;
};

// Tells the outcomes apart by the type held: a QString is an error text and gives Failure, a
// DataPacket is the answer of a read, and anything else is a finished write, which prints nothing
// and succeeds.
int printResult(const ResultVariant &result, Format format, QTextStream &out, QTextStream &err)
{
    if (const QString *error = std::get_if<QString>(&result)) {
        err << *error << '\n';
        return Failure;
    }
    if (const DataPacket *packet = std::get_if<DataPacket>(&result)) {
        if (format == Format::Table)
            out << packetTable(*packet);
        else
            out << QString::fromUtf8(writeDataPacket(*packet));
    }
    return Success;
}

// Handles init, demo, check and synth; arguments[0] is the word "db" itself, so the subcommand is
// arguments[1] and synth needs a size of 3. The form is checked before any connection is opened.
int runDatabaseCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    const bool synth = arguments.size() == 3 && arguments[1] == QStringLiteral("synth");
    // Stands apart from the other subcommands because check must not reach createSchema below: it
    // reports on the database as it finds it.
    if (arguments.size() == 2 && arguments[1] == QStringLiteral("check")) {
        DataModule dm;
        return runDbCheck(dm.module(), out, err);
    }
    if (!synth
        && (arguments.size() != 2
            || (arguments[1] != QStringLiteral("init")
                && arguments[1] != QStringLiteral("demo")))) {
        printUsage(err);
        return UsageError;
    }
    // Read before the module connects, so a bad number ends the command with the database
    // untouched.
    const int closedSales
        = synth ? integerArgument(arguments[2], QStringLiteral("VENDAS_FECHADAS")) : 0;
    DataModule dm(!synth);
    AdoConnection &connection = dm.module().adcJuntarMesa;
    // Has to be read before createSchema; taken afterwards, the comparison further down would set
    // the new version against itself and never see an upgrade.
    const QVariant before = connection.engine().schemaVersion(connection);
    // Runs for synth and demo as well, so that both find the tables they fill.
    createSchema(connection);
    if (synth) {
        Progress progress;
        synthesizeStore(connection, closedSales, progress);
        out << "Loja sintética pronta: 400 mesas, " << closedSales << " vendas fechadas.\n";
        return Success;
    }
    if (arguments[1] == QStringLiteral("demo")) {
        loadDemo(connection);
        // The user's data folder, where the module looks when no file lies beside the host:
        // never beside an installed executable.
        const QString context = userTerminalContextPath();
        // The folder may not exist yet for a user who never ran the program; mkpath creates the
        // missing parents too and succeeds when they are there.
        QDir().mkpath(QFileInfo(context).path());
        writeDemoTerminalContext(context);
        out << "Banco de demonstração pronto: filial 0001, loja 01.\n"
            << "Contexto do terminal de demonstração: " << context << '\n';
    } else if (connection.createdFile() || before.isNull()
               || before != connection.engine().schemaVersion(connection)) {
        // Quiet when the schema was whole already; a new file got its schema on connecting.
        out << "Esquema pronto.\n";
    }
    return Success;
}

// Tries the special cases first, then the table. The caller guarantees at least one word in
// arguments. Counts are checked before a DataModule is opened, so a wrong count never connects.
int runOperation(const QStringList &arguments, Format format, const QString &operatorCode,
                 QTextStream &out, QTextStream &err)
{
    const QString &name = arguments.first();
    const QStringList values = arguments.mid(1);
    if (name == QStringLiteral("getAdiantamento")) {
        if (values.size() != 3) {
            return usageError(
                err,
                argumentCountError(name,
                                   {QStringLiteral("CDFILIAL"), QStringLiteral("CDLOJA"),
                                    QStringLiteral("NRMESA")},
                                   values.size()));
        }
        DataModule dm;
        // This answer is a plain yes or no rather than a ResultVariant, hence no printResult and
        // no effect of --format. The texts are converted to Windows-1252 here, before the call.
        out << (getAdiantamento(toWindows1252(values[0]), toWindows1252(values[1]),
                                toWindows1252(values[2]))
                    ? "S\n"
                    : "N\n");
        return Success;
    }
    const CliOperator who = cliOperator(operatorCode);
    // Must run before the DataModule below is opened: these commands open a module of their own,
    // and its end would clear the global pointer while this one was still in use.
    if (const std::optional<int> repaired = runGroupingRepair(name, values, who, out, err))
        return *repaired;
    const auto operation = operations().constFind(name);
    if (operation == operations().cend())
        return usageError(err, QStringLiteral("operação desconhecida: %1").arg(name));
    if (values.size() != operation->arguments.size())
        return usageError(err, argumentCountError(name, operation->arguments, values.size()));
    DataModule dm;
    // Must come before operation->call, which is empty for the two group writes. For other names
    // it returns nothing and the call below goes ahead.
    if (const std::optional<int> written = runAuditedGroupWrite(name, values, who, err))
        return *written;
    return printResult(operation->call(values), format, out, err);
}

} // namespace

// Parse errors are reported before help or version is looked at, so "--help --foo" exits with 2.
// Help and version in turn win over a missing operation, and neither connects to the database.
int run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QString error;
    const std::optional<Options> options = parseOptions(arguments, error);
    if (!options)
        return usageError(err, error);
    if (options->help) {
        printHelp(out);
        return Success;
    }
    if (options->version) {
        out << "juntamesa " << JUNTAMESA_VERSION << '\n';
        return Success;
    }
    const QStringList &rest = options->rest;
    const Format format = options->format;
    if (rest.isEmpty())
        return usageError(err, QStringLiteral("falta a operação"));
    // Refused rather than ignored, so that nobody believes the option affected another command.
    if (!options->codePage.isEmpty() && rest.first() != QStringLiteral("packet"))
        return usageError(err, QStringLiteral("--code-page serve só para packet"));
    try {
        if (rest.first() == QStringLiteral("db"))
            return runDatabaseCommand(rest, out, err);
        // Only the bare word is the listing; with further words it goes on to runOperation as an
        // operation name.
        if (rest.size() == 1 && rest.first() == QStringLiteral("audit"))
            return listAuditOutbox(out);
        if (rest.first() == QStringLiteral("packet"))
            return runPacketCommand(rest.mid(1), format == Format::Table, options->codePage, out,
                                    err);
        return runOperation(rest, format, options->operatorCode, out, err);
    } catch (const UsageFault &fault) {
        err << fault.text << '\n';
        return UsageError;
    } catch (...) {
        // Connecting is the one step outside the data service's own guard.
        AdoConnection none;
        // current_exception() hands over whatever was thrown, so this handler needs no list of
        // types. The empty connection serves when no module is published, as after a failed
        // connect.
        err << ADOExceptionMessage(std::current_exception(),
                                   rdmJuntarMesa ? rdmJuntarMesa->adcJuntarMesa : none, QString())
            << '\n';
        return Failure;
    }
}

} // namespace juntamesa::cli
