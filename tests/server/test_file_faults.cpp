// Faults of the machine and the file, on real files: a filesystem filled to the last byte, a
// read-only file and folder, a damaged page, a file replaced while the screen is open and a
// path that does not exist. Each call answers the staff's text naming the file, writes
// nothing, and the next call works once the fault is gone.
#include "DatabaseFixture.h"
#include "PacketText.h"
#include "StoreBuilder.h"
#include "platform/DatabaseError.h"
#include "server/Srv_Dul47152.h"
#include "server/TrdmJuntarMesa.h"
#include "shared/database/SetADODBSession.h"
#include "shared/fiscal/FiscalConnection.h"
#include "shared/fiscal/LogControleAcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace juntamesa;
using namespace juntamesa::testing;

namespace {

const QString F = QStringLiteral("0001");
const QString L = QStringLiteral("01");
const auto NothingWritten = QStringLiteral("Nada foi gravado.");

ResultVariant group()
{
    return setICriaJuncao(F, L, QStringLiteral("02_01_"));
}

// A small tmpfs of the test's own, so that filling it or making it read-only touches nothing
// else. Mounting needs root; without it the folder is a plain temporary one and the cases that
// need the mount are skipped with the reason.
class SmallFilesystem
{
public:
    SmallFilesystem()
    {
        m_mounted = m_dir.isValid()
            && ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, "size=2m")
                == 0;
        m_error = m_mounted ? QString() : QString::fromLocal8Bit(strerror(errno));
    }
    ~SmallFilesystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    const QString &error() const { return m_error; }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    bool setReadOnly(bool readOnly)
    {
        const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
        return ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", flags,
                       "size=2m")
            == 0;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_error;
};

// Writes until the filesystem has no byte left.
void fill(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const QByteArray block(4096, 'x');
    while (::write(fd, block.constData(), block.size()) > 0) { }
    while (::write(fd, block.constData(), 1) > 0) { }
    ::close(fd);
}

bool setImmutable(const QString &path, bool immutable)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

// Overwrites the b-tree header of the schema page.
void damage(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(100);
    file.write(QByteArray(200, '\x5a'));
}

void replaceWithCopyOf(const QString &path, const QString &copy)
{
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    ASSERT_TRUE(QFile::copy(copy, path));
}

struct FileFault
{
    const char *name;
    bool needsMount;
    bool screenOpenBefore; // the screen opened before the fault, or after it
    const char *fragment; // what the text says happened
    // Applies the fault; false when this machine cannot (the case is then skipped).
    std::function<bool(SmallFilesystem &, const QString &db, const QString &copy)> apply;
    std::function<void(SmallFilesystem &, const QString &db)> lift;
};

const FileFault kFaults[] = {
    {"disk_full", true, true, "está cheio",
     [](SmallFilesystem &fs, const QString &, const QString &) {
         fill(fs.path(QStringLiteral("enchimento")));
         return true;
     },
     [](SmallFilesystem &fs, const QString &) {
         QFile::remove(fs.path(QStringLiteral("enchimento")));
     }},
    // 16 KiB left, the screen opened after: SQLite's shared-memory file is what cannot grow.
    {"disk_nearly_full", true, false, "está cheio",
     [](SmallFilesystem &fs, const QString &, const QString &) {
         const QString filler = fs.path(QStringLiteral("enchimento"));
         fill(filler);
         return ::truncate(QFile::encodeName(filler).constData(),
                           QFileInfo(filler).size() - 16 * 1024)
             == 0;
     },
     [](SmallFilesystem &fs, const QString &) {
         QFile::remove(fs.path(QStringLiteral("enchimento")));
     }},
    {"read_only_file", false, false, "não aceita gravação",
     [](SmallFilesystem &, const QString &db, const QString &) {
         return geteuid() == 0 ? setImmutable(db, true) : ::chmod(QFile::encodeName(db), 0444) == 0;
     },
     [](SmallFilesystem &, const QString &db) {
         if (geteuid() == 0)
             setImmutable(db, false);
         ::chmod(QFile::encodeName(db), 0644);
     }},
    {"read_only_folder", true, false, "não aceita gravação",
     [](SmallFilesystem &fs, const QString &, const QString &) { return fs.setReadOnly(true); },
     [](SmallFilesystem &fs, const QString &) { fs.setReadOnly(false); }},
    {"damaged_page", false, false, "danificado",
     [](SmallFilesystem &, const QString &db, const QString &) {
         damage(db);
         return true;
     },
     [](SmallFilesystem &, const QString &db) {
         QFile::remove(db);
         QFile::copy(db + QStringLiteral(".copia"), db);
     }},
    {"replaced_file", false, true, "foi substituído",
     [](SmallFilesystem &, const QString &db, const QString &copy) {
         replaceWithCopyOf(db, copy);
         return true;
     },
     [](SmallFilesystem &, const QString &) {}},
};

int occurrences(const QString &text, const QString &part)
{
    return int(text.count(part));
}

TEST(FileFaults, EachAnswersItsTextWritesNothingAndTheNextCallWorks)
{
    SmallFilesystem fs;
    for (const FileFault &fault : kFaults) {
        SCOPED_TRACE(fault.name);
        if (fault.needsMount && !fs.mounted()) {
            std::cout << "[ SKIPPED  ] " << fault.name
                      << ": cannot mount a small filesystem here: " << fs.error().toStdString()
                      << '\n';
            continue;
        }
        const QString path = fs.path(QString::fromLatin1(fault.name) + QStringLiteral(".db"));
        const QString copy = path + QStringLiteral(".copia");
        {
            TestDatabase db(path);
            StoreBuilder(db).mesaOcupada(QStringLiteral("01")).mesaOcupada(QStringLiteral("02"));
            db.closeAdmin();
            ASSERT_TRUE(QFile::copy(path, copy));
            std::unique_ptr<TrdmJuntarMesa> screen;
            auto openScreen = [&] {
                screen = std::make_unique<TrdmJuntarMesa>();
                rdmJuntarMesa = screen.get();
                screen->MtsDataModuleActivate();
                ASSERT_TRUE(isDataPacket(getRetornaMesas(F, L)) || !fault.screenOpenBefore);
            };
            if (fault.screenOpenBefore)
                openScreen();
            if (!fault.apply(fs, path, copy)) {
                std::cout << "[ SKIPPED  ] " << fault.name << ": this machine cannot apply it\n";
                rdmJuntarMesa = nullptr;
                continue;
            }
            if (!fault.screenOpenBefore)
                openScreen();

            const ResultVariant refused = group();
            ASSERT_TRUE(isErrorText(refused));
            const QString text = std::get<QString>(refused);
            EXPECT_TRUE(text.contains(QString::fromUtf8(fault.fragment))) << text.toStdString();
            EXPECT_TRUE(text.contains(path)) << "names the file: " << text.toStdString();
            EXPECT_TRUE(text.endsWith(NothingWritten)) << text.toStdString();
            EXPECT_EQ(occurrences(text, NothingWritten), 1) << text.toStdString();

            fault.lift(fs, path);
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM JUNCAOMESA")),
                      QStringLiteral("0"))
                << "nothing was written";
            db.closeAdmin();
            const ResultVariant next = group();
            EXPECT_TRUE(isEmptyResult(next))
                << "the next call works: "
                << (isErrorText(next) ? std::get<QString>(next).toStdString() : std::string());
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM MESAJUNCAO")),
                      QStringLiteral("2"));
            rdmJuntarMesa = nullptr;
        }
        QFile::remove(copy);
    }
}

// A path that does not exist (a typo) is never created: every call and the audit log name it.
TEST(FileFaults, AMissingPathIsAnErrorNamingItAndNothingCreatesIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("erro-de-digitacao.db"));
    qputenv("JUNTAMESA_CONEXAO", (QStringLiteral("Provider=SQLite;Data Source=") + path).toUtf8());
    {
        TrdmJuntarMesa screen;
        rdmJuntarMesa = &screen;
        screen.MtsDataModuleActivate();
        for (const ResultVariant &result : {getRetornaMesas(F, L), group()}) {
            ASSERT_TRUE(isErrorText(result));
            EXPECT_TRUE(std::get<QString>(result).contains(QStringLiteral("não existe: ") + path))
                << std::get<QString>(result).toStdString();
        }
        // The audit entry is not written into a file that does not exist: it waits in the
        // terminal's outbox for the database to be there, and the reason names the path.
        QString reason;
        EXPECT_EQ(writeAuditEntry(QUuid::createUuid(), F, QStringLiteral("005"),
                                  QStringLiteral("AGR_MES"), QStringLiteral("OP7"),
                                  QStringLiteral("Maria"), 0, {}, {}, &reason),
                  AuditWrite::Pending);
        EXPECT_TRUE(reason.contains(QStringLiteral("não existe: ") + path)) << reason.toStdString();
        closeFiscalConnection();
        EXPECT_FALSE(QFile::exists(path));

        // Once the file is there (created by "juntamesa db init"), the next call works.
        {
            AdoConnection init(QStringLiteral("SQLite"));
            init.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + path);
            init.setCreateMissingFile(true);
            init.setAfterConnect(SetADODBSession);
            init.setConnected(true);
        }
        EXPECT_TRUE(isDataPacket(getRetornaMesas(F, L)));
        rdmJuntarMesa = nullptr;
    }
    qunsetenv("JUNTAMESA_CONEXAO");
}

} // namespace

// A store truncated to nothing under an open screen is refused, every call after it too, and no
// schema is written into the empty file.
TEST(FileFaults, AStoreTruncatedUnderAnOpenScreenIsRefusedAndLeftEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("loja.db"));
    TestDatabase db(path);
    StoreBuilder(db).mesaOcupada(QStringLiteral("01")).mesaOcupada(QStringLiteral("02"));
    db.closeAdmin();
    TrdmJuntarMesa screen;
    rdmJuntarMesa = &screen;
    screen.MtsDataModuleActivate();
    ASSERT_TRUE(isDataPacket(getRetornaMesas(F, L)));
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 0), 0);
    for (int call = 0; call < 2; ++call) {
        const ResultVariant refused = group();
        ASSERT_TRUE(isErrorText(refused));
        const QString text = std::get<QString>(refused);
        EXPECT_TRUE(text.contains(QStringLiteral("arquivo %1 não é um banco de dados").arg(path)))
            << text.toStdString();
    }
    EXPECT_EQ(QFileInfo(path).size(), 0);
    rdmJuntarMesa = nullptr;
}
