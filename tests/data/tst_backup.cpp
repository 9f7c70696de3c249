#include "AutoBackup.h"
#include "BackupNames.h"
#include "BackupRestore.h"
#include "Connection.h"
#include "PgDumpBackup.h"
#include "ProcessRunner.h"
#include "ProgramSettings.h"
#include "SqliteBackup.h"
#include "SqliteHandle.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Answers for the server's tools: pg_dump writes its --file (or fails), pg_restore --list reads
// it back (or fails); every call is recorded.
class ToolScript final : public ProcessRunner
{
public:
    bool installed = true;
    int dumpExit = 0;
    int listExit = 0;
    QStringList calls;
    QStringList environments;

    ToolScript()
    {
        ProcessRunner::setHandler(this);
    }
    ~ToolScript() override
    {
        ProcessRunner::setHandler(nullptr);
    }
    ToolScript(const ToolScript&) = delete;
    ToolScript& operator=(const ToolScript&) = delete;

    QString find(const QString& tool) override
    {
        return installed ? u"/opt/pg/bin/"_s + tool : QString();
    }
    Outcome run(const QString& program, const QStringList& arguments, const QStringList& environment, int) override
    {
        calls.append(QFileInfo(program).fileName() + u' ' + arguments.join(u' '));
        environments.append(environment.join(u' '));
        Outcome outcome;
        outcome.ran = true;
        if (program.endsWith(u"pg_dump"_s)) {
            outcome.exitCode = dumpExit;
            if (dumpExit == 0) {
                QFile file(arguments.filter(u"--file="_s).value(0).mid(7));
                file.open(QIODevice::WriteOnly);
                file.write("PGDMP");
            } else {
                outcome.errors = u"connection to server failed"_s;
            }
        } else {
            outcome.exitCode = listExit;
            outcome.output = listExit == 0 ? u"; Archive created at 2026-12-10\n"_s : QString();
            outcome.errors = listExit == 0 ? QString() : u"input file does not appear to be a valid archive"_s;
        }
        return outcome;
    }
};

} // namespace

// Copies of a database in use, the automatic backups' schedule and failures, and restoring a
// copy in the database's place.
class tst_Backup final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void copyWhileAnotherConnectionWrites();
    void copyFailures_data();
    void copyFailures();
    void dueOnceADay_data();
    void dueOnceADay();
    void failureToldOnceAndWorkGoesOn();
    void thinsTheFolder();
    void finishTakesTheLastCopy();
    void serverDatabaseIsDumped_data();
    void serverDatabaseIsDumped();
    void serverDumpedByItsTools();

    void restorePutsBackupInPlace();
    void restoreWithoutDatabase();
    void restoreRefusedWhileOpen_data();
    void restoreRefusedWhileOpen();
    void restoreRefusesBadBackups_data();
    void restoreRefusesBadBackups();

private:
    QString path(const QString& relative) const;
    // A clinic database made by the program, with `children` rows in hastasicil.
    void makeClinic(const QString& file, int children);
    static int count(const QString& file, const QString& sql);

    QTemporaryDir* m_dir = nullptr;
    QString m_oldCurrent;
};

void tst_Backup::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    m_oldCurrent = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
}

void tst_Backup::cleanup()
{
    QDir::setCurrent(m_oldCurrent);
    delete m_dir;
    m_dir = nullptr;
}

QString tst_Backup::path(const QString& relative) const
{
    return m_dir->filePath(relative);
}

void tst_Backup::makeClinic(const QString& file, int children)
{
    Connection connection(file);
    QVERIFY2(connection.open(), qPrintable(connection.lastError()));
    QSqlDatabase& db = connection.database();
    QVERIFY(db.transaction());
    QSqlQuery insert(db);
    QVERIFY(insert.prepare(u"INSERT INTO hastasicil (hasta_kodu, adi, soyadi) VALUES (?, ?, ?)"_s));
    for (int i = 1; i <= children; ++i) {
        insert.addBindValue(QString::number(i));
        insert.addBindValue(u"Çocuk %1"_s.arg(i));
        insert.addBindValue(u"Soyadı"_s);
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    }
    QVERIFY(db.commit());
}

int tst_Backup::count(const QString& file, const QString& sql)
{
    SqliteHandle db(file, SqliteHandle::Mode::ReadOnly);
    QStringList values;
    if (!db.rows(sql, values) || values.size() != 1)
        return -1;
    return values.first().toInt();
}

void tst_Backup::copyWhileAnotherConnectionWrites()
{
    // Two tables a writer fills in step, one row each per transaction: any copy that mixes
    // moments shows different counts.
    const QString source = path(u"kaynak.db"_s);
    {
        SqliteHandle db(source, SqliteHandle::Mode::Create);
        QVERIFY(db.exec(u"PRAGMA journal_mode=WAL; CREATE TABLE a (x BLOB); CREATE TABLE b (x BLOB);"_s));
        QVERIFY(db.exec(u"BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                        u"INSERT INTO a SELECT randomblob(1000) FROM n; INSERT INTO b SELECT x FROM a; COMMIT;"_s));
    }
    std::atomic<bool> stop { false };
    std::atomic<int> written { 0 };
    std::thread writer([&] {
        SqliteHandle db(source, SqliteHandle::Mode::ReadWrite);
        while (!stop) {
            if (db.exec(u"BEGIN IMMEDIATE; INSERT INTO a VALUES (randomblob(1000)); "
                        u"INSERT INTO b VALUES (randomblob(1000)); COMMIT;"_s))
                ++written;
        }
    });
    // A few pages a step, so the writer commits many times while the copy runs.
    const QString copy = path(u"Yedek/kopya.db"_s);
    int steps = 0;
    const SqliteBackup::Result result = SqliteBackup::copy(source, copy, 8, [&] {
        ++steps;
        return false;
    });
    const int writtenDuringCopy = written;
    stop = true;
    writer.join();

    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY2(steps > 100, qPrintable(QString::number(steps)));
    QVERIFY2(writtenDuringCopy > 0, "the writer never got its turn");
    const int rowsA = count(copy, u"SELECT count(*) FROM a"_s);
    QVERIFY(rowsA >= 3000);
    QCOMPARE(count(copy, u"SELECT count(*) FROM b"_s), rowsA);
    SqliteHandle check(copy, SqliteHandle::Mode::ReadOnly);
    QVERIFY2(check.integrityOk(), qPrintable(check.error()));
    // One file of its own: no companion files, no half-written file left.
    QStringList mode;
    QVERIFY(check.rows(u"PRAGMA journal_mode"_s, mode));
    QCOMPARE(mode, QStringList { u"delete"_s });
    QCOMPARE(QDir(path(u"Yedek"_s)).entryList(QDir::Files), QStringList { u"kopya.db"_s });
    QCOMPARE(QFile::permissions(copy) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

void tst_Backup::copyFailures_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("error");

    QTest::newRow("the folder is a file") << u"dosya/kopya.db"_s << u"Yedek klasörü oluşturulamadı"_s;
    QTest::newRow("the copy is there already") << u"var.db"_s << u"Yedek dosyası zaten var"_s;
}

void tst_Backup::copyFailures()
{
    QFETCH(QString, destination);
    QFETCH(QString, error);
    makeClinic(path(u"Data/Pediakay.db"_s), 3);
    for (const QString& file : { u"dosya"_s, u"var.db"_s }) {
        QFile f(path(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    const SqliteBackup::Result result = SqliteBackup::copy(path(u"Data/Pediakay.db"_s), path(destination));
    QVERIFY(!result.ok);
    QVERIFY2(result.error.startsWith(error), qPrintable(result.error));
    QCOMPARE(QFileInfo(path(u"var.db"_s)).size(), 1);
}

void tst_Backup::dueOnceADay_data()
{
    QTest::addColumn<QStringList>("copies");
    QTest::addColumn<int>("hoursSinceTried"); // -1: not tried in this run
    QTest::addColumn<bool>("due");

    QTest::newRow("no copy yet") << QStringList() << -1 << true;
    QTest::newRow("newest copy 23 hours old")
        << QStringList { u"2026-12-09_1100"_s, u"2026-12-01_0900"_s } << -1 << false;
    QTest::newRow("newest copy a day old") << QStringList { u"2026-12-09_1000"_s } << -1 << true;
    QTest::newRow("tried and failed two hours ago") << QStringList() << 2 << false;
    QTest::newRow("tried a day ago") << QStringList() << 24 << true;
    QTest::newRow("a copy from the future does not stop copies")
        << QStringList { u"2026-12-09_0900"_s, u"2027-12-10_1000"_s } << -1 << true;
}

void tst_Backup::dueOnceADay()
{
    QFETCH(QStringList, copies);
    QFETCH(int, hoursSinceTried);
    QFETCH(bool, due);

    makeClinic(path(u"Data/Pediakay.db"_s), 3);
    QDir().mkpath(path(u"Data/Yedek"_s));
    for (const QString& copy : copies)
        QVERIFY(QFile::copy(path(u"Data/Pediakay.db"_s), path(u"Data/Yedek/Pediakay-%1.db"_s.arg(copy))));

    const QDateTime now(QDate(2026, 12, 10), QTime(10, 0));
    AutoBackup backup(u"Data/Pediakay.db"_s);
    if (hoursSinceTried >= 0) {
        // A failed attempt: the folder cannot be made.
        ProgramSettings::setValue(AutoBackup::folderKey(), u"Data/Pediakay.db/Yedek"_s);
        backup.now = [&] { return now.addSecs(-3600 * hoursSinceTried); };
        QVERIFY(backup.backUpNow());
        backup.wait();
        ProgramSettings::setValue(AutoBackup::folderKey(), QString());
    }
    backup.now = [&] { return now; };
    QSignalSpy finished(&backup, &AutoBackup::finished);
    QCOMPARE(backup.backUpIfDue(), due);
    backup.wait();
    QCOMPARE(finished.size(), due ? 1 : 0);
    QCOMPARE(QFileInfo::exists(path(u"Data/Yedek/Pediakay-2026-12-10_1000.db"_s)), due);
}

void tst_Backup::failureToldOnceAndWorkGoesOn()
{
    makeClinic(path(u"Data/Pediakay.db"_s), 3);
    // A path that cannot be a folder: below the database file.
    ProgramSettings::setValue(AutoBackup::folderKey(), u"Data/Pediakay.db/Yedek"_s);
    QStringList told;
    QDateTime now(QDate(2026, 12, 10), QTime(9, 0));
    {
        AutoBackup backup(u"Data/Pediakay.db"_s);
        backup.now = [&] { return now; };
        backup.onFailure = [&](const QString& text) { told.append(text); };
        QSignalSpy finished(&backup, &AutoBackup::finished);
        QVERIFY(backup.backUpIfDue());
        // Meanwhile the program's own connection writes as usual.
        Connection program(u"Data/Pediakay.db"_s);
        QVERIFY(program.open());
        QSqlQuery q(program.database());
        QVERIFY2(q.exec(u"INSERT INTO hastasicil (hasta_kodu, adi) VALUES ('9', 'Ayşe')"_s),
            qPrintable(q.lastError().text()));
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(u"Otomatik yedek alınamadı"_s), qPrintable(told.first()));
        QVERIFY2(told.first().contains(u"Yedek klasörü oluşturulamadı"_s), qPrintable(told.first()));
        // A day later it fails again, and at the end: nobody is told twice.
        now = now.addDays(1);
        QVERIFY(backup.backUpIfDue());
        backup.wait();
        backup.finish();
        QCOMPARE(finished.size(), 3);
        QCOMPARE(told.size(), 1);
    }
    QCOMPARE(count(path(u"Data/Pediakay.db"_s), u"SELECT count(*) FROM hastasicil"_s), 4);
}

void tst_Backup::thinsTheFolder()
{
    makeClinic(path(u"Data/Pediakay.db"_s), 3);
    QDir().mkpath(path(u"Data/Yedek"_s));
    // Eight daily copies in one week; other files in the folder are none of the backup's business.
    for (int day = 1; day <= 8; ++day)
        QVERIFY(QFile::copy(path(u"Data/Pediakay.db"_s),
            path(u"Data/Yedek/Pediakay-2026-11-%1_1800.db"_s.arg(day, 2, 10, QLatin1Char('0')))));
    for (const QString& other : { u"Pediakay-oncesi-2026-11-01_1000.db"_s, u"notlar.txt"_s })
        QVERIFY(QFile::copy(path(u"Data/Pediakay.db"_s), path(u"Data/Yedek/"_s + other)));

    AutoBackup backup(u"Data/Pediakay.db"_s);
    backup.now = [] { return QDateTime(QDate(2026, 11, 9), QTime(8, 30)); };
    QVERIFY(backup.backUpNow());
    backup.wait();
    // Days 3..9 stay, with Sunday the 8th and the 1st as newest of their weeks (Monday first).
    QCOMPARE(QDir(path(u"Data/Yedek"_s)).entryList(QDir::Files, QDir::Name),
        QStringList({ u"Pediakay-2026-11-01_1800.db"_s, u"Pediakay-2026-11-03_1800.db"_s,
            u"Pediakay-2026-11-04_1800.db"_s, u"Pediakay-2026-11-05_1800.db"_s, u"Pediakay-2026-11-06_1800.db"_s,
            u"Pediakay-2026-11-07_1800.db"_s, u"Pediakay-2026-11-08_1800.db"_s, u"Pediakay-2026-11-09_0830.db"_s,
            u"Pediakay-oncesi-2026-11-01_1000.db"_s, u"notlar.txt"_s }));
}

void tst_Backup::finishTakesTheLastCopy()
{
    makeClinic(path(u"Data/Pediakay.db"_s), 5);
    ProgramSettings::setValue(AutoBackup::folderKey(), path(u"usb"_s));
    QStringList told;
    AutoBackup backup(u"Data/Pediakay.db"_s);
    backup.now = [] { return QDateTime(QDate(2026, 12, 10), QTime(17, 45)); };
    backup.onFailure = [&](const QString& text) { told.append(text); };
    // The program's connection is still open and has just written.
    Connection program(u"Data/Pediakay.db"_s);
    QVERIFY(program.open());
    QSqlQuery q(program.database());
    QVERIFY(q.exec(u"INSERT INTO hastasicil (hasta_kodu, adi) VALUES ('6', 'Son')"_s));
    backup.finish();
    QCOMPARE(told, QStringList());
    const QString copy = path(u"usb/Pediakay-2026-12-10_1745.db"_s);
    QCOMPARE(count(copy, u"SELECT count(*) FROM hastasicil"_s), 6);
    // Once finished, the daily check takes no more copies.
    QVERIFY(!backup.running());
}

void tst_Backup::serverDatabaseIsDumped_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<int>("dumpExit");
    QTest::addColumn<int>("listExit");
    QTest::addColumn<QString>("error"); // empty: the copy is there

    QTest::newRow("dumped and checked") << true << 0 << 0 << QString();
    QTest::newRow("tools not installed") << false << 0 << 0 << u"PostgreSQL araçları"_s;
    QTest::newRow("server unreachable") << true << 1 << 0 << u"pg_dump yedeği alamadı: connection to server"_s;
    QTest::newRow("archive does not read back") << true << 0 << 1 << u"Yedek denetlenirken hata bulundu: input"_s;
}

void tst_Backup::serverDatabaseIsDumped()
{
    QFETCH(bool, installed);
    QFETCH(int, dumpExit);
    QFETCH(int, listExit);
    QFETCH(QString, error);

    ToolScript tools;
    tools.installed = installed;
    tools.dumpExit = dumpExit;
    tools.listExit = listExit;
    QStringList told;
    AutoBackup backup(u"postgresql://hekim:gizli@sunucu:5432/klinik"_s);
    backup.now = [] { return QDateTime(QDate(2026, 12, 10), QTime(19, 0)); };
    backup.onFailure = [&](const QString& text) { told.append(text); };
    QVERIFY(backup.backUpIfDue());
    backup.wait();

    const QString dump = path(u"Data/Yedek/Pediakay-2026-12-10_1900.dump"_s);
    QCOMPARE(QFileInfo::exists(dump), error.isEmpty());
    QCOMPARE(QDir(path(u"Data/Yedek"_s)).entryList(QDir::Files),
        error.isEmpty() ? QStringList { u"Pediakay-2026-12-10_1900.dump"_s } : QStringList());
    QCOMPARE(told.size(), error.isEmpty() ? 0 : 1);
    if (!error.isEmpty())
        QVERIFY2(told.first().contains(error), qPrintable(told.first()));
    if (installed) {
        // The password goes in the environment, not on the command line.
        QCOMPARE(tools.calls.first(),
            u"pg_dump --format=custom --file=%1.yarim --dbname=postgresql://hekim@sunucu:5432/klinik"_s.arg(dump));
        QCOMPARE(tools.environments.first(), u"PGPASSWORD=gizli"_s);
        QCOMPARE(tools.calls.size(), dumpExit == 0 ? 2 : 1);
    }
    // Nothing is restored into a server from here.
    const BackupRestore::Result restored
        = BackupRestore::restore(dump, u"postgresql://hekim@sunucu:5432/klinik"_s, QDateTime::currentDateTime());
    QVERIFY(!restored.ok);
    QVERIFY2(restored.text.contains(u"pg_restore"_s), qPrintable(restored.text));
}

// The real pg_dump and pg_restore against the test server: the dump holds the clinic's rows.
void tst_Backup::serverDumpedByItsTools()
{
    if (qEnvironmentVariableIsEmpty("PEDIAKAY_TEST_POSTGRES"))
        QSKIP("no test server named (PEDIAKAY_TEST_POSTGRES); CI always names one");
    const QByteArray engine = qgetenv("PEDIAKAY_TEST_ENGINE");
    qputenv("PEDIAKAY_TEST_ENGINE", "postgresql");
    const auto back = qScopeGuard([&] { qputenv("PEDIAKAY_TEST_ENGINE", engine); });
    TestDatabase server;
    QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
    {
        Connection connection(server.location(), u"dumped"_s);
        QVERIFY2(connection.open(), qPrintable(connection.lastError()));
        QSqlQuery q(connection.database());
        QVERIFY2(q.exec(u"INSERT INTO hastasicil (hasta_kodu, adi) VALUES ('7', 'Dökümlü')"_s),
            qPrintable(q.lastError().text()));
    }

    AutoBackup backup(server.location());
    backup.now = [] { return QDateTime(QDate(2026, 12, 10), QTime(20, 15)); };
    QStringList told;
    backup.onFailure = [&](const QString& text) { told.append(text); };
    QVERIFY(backup.backUpIfDue());
    backup.wait();
    QCOMPARE(told, QStringList());
    const QString dump = path(u"Data/Yedek/Pediakay-2026-12-10_2015.dump"_s);
    QVERIFY(QFileInfo(dump).size() > 0);

    const ProcessRunner::Outcome listed
        = ProcessRunner::start(ProcessRunner::findTool(u"pg_restore"_s), { u"--list"_s, dump }, {}, 30000);
    QVERIFY2(listed.ran && listed.exitCode == 0, qPrintable(listed.errors));
    QVERIFY2(listed.output.contains(u"TABLE DATA public hastasicil"_s), qPrintable(listed.output));
}

void tst_Backup::restorePutsBackupInPlace()
{
    const QString database = path(u"Data/Pediakay.db"_s);
    makeClinic(path(u"yedek.db"_s), 2);
    makeClinic(database, 7);
    const QDateTime now(QDate(2026, 12, 10), QTime(3, 5));
    const BackupRestore::Result result = BackupRestore::restore(path(u"yedek.db"_s), u"Data/Pediakay.db"_s, now);
    QVERIFY2(result.ok, qPrintable(result.text));
    const QString aside = path(u"Data/Pediakay-oncesi-2026-12-10_0305.db"_s);
    QCOMPARE(QFileInfo(result.asidePath).absoluteFilePath(), QFileInfo(aside).absoluteFilePath());
    QVERIFY2(
        result.text.contains(QDir::toNativeSeparators(QFileInfo(aside).absoluteFilePath())), qPrintable(result.text));
    QCOMPARE(count(database, u"SELECT count(*) FROM hastasicil"_s), 2);
    QCOMPARE(count(aside, u"SELECT count(*) FROM hastasicil"_s), 7);
    QCOMPARE(count(path(u"yedek.db"_s), u"SELECT count(*) FROM hastasicil"_s), 2);
    QVERIFY(!QFileInfo::exists(database + u".gelen"_s));
    // The program opens the restored file as its own.
    Connection program(u"Data/Pediakay.db"_s);
    QVERIFY2(program.open(), qPrintable(program.lastError()));
}

void tst_Backup::restoreWithoutDatabase()
{
    makeClinic(path(u"yedek.db"_s), 2);
    const BackupRestore::Result result
        = BackupRestore::restore(path(u"yedek.db"_s), u"Data/Pediakay.db"_s, QDateTime::currentDateTime());
    QVERIFY2(result.ok, qPrintable(result.text));
    QVERIFY(result.asidePath.isEmpty());
    QCOMPARE(count(path(u"Data/Pediakay.db"_s), u"SELECT count(*) FROM hastasicil"_s), 2);
}

void tst_Backup::restoreRefusedWhileOpen_data()
{
    QTest::addColumn<bool>("hasWritten");
    QTest::newRow("open and idle") << false;
    QTest::newRow("open with a write in its log") << true;
}

void tst_Backup::restoreRefusedWhileOpen()
{
    QFETCH(bool, hasWritten);
    const QString database = path(u"Data/Pediakay.db"_s);
    makeClinic(path(u"yedek.db"_s), 2);
    makeClinic(database, 7);
    {
        // Another copy of the program.
        Connection other(u"Data/Pediakay.db"_s);
        QVERIFY(other.open());
        if (hasWritten) {
            QSqlQuery q(other.database());
            QVERIFY(q.exec(u"INSERT INTO hastasicil (hasta_kodu, adi) VALUES ('8', 'Yeni')"_s));
        }
        const BackupRestore::Result result
            = BackupRestore::restore(path(u"yedek.db"_s), u"Data/Pediakay.db"_s, QDateTime::currentDateTime());
        QVERIFY(!result.ok);
        QCOMPARE(result.text, BackupRestore::openElsewhere);
        QCOMPARE(count(database, u"SELECT count(*) FROM hastasicil"_s), hasWritten ? 8 : 7);
    }
    QCOMPARE(QDir(path(u"Data"_s)).entryList({ u"Pediakay*.db"_s }, QDir::Files), QStringList { u"Pediakay.db"_s });
    // Once the other copy has ended, the restore goes through, and what it wrote is kept aside.
    const BackupRestore::Result result
        = BackupRestore::restore(path(u"yedek.db"_s), u"Data/Pediakay.db"_s, QDateTime::currentDateTime());
    QVERIFY2(result.ok, qPrintable(result.text));
    QCOMPARE(count(result.asidePath, u"SELECT count(*) FROM hastasicil"_s), hasWritten ? 8 : 7);
}

void tst_Backup::restoreRefusesBadBackups_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing file") << u"missing"_s << u"Yedek dosyası bulunamadı"_s;
    QTest::newRow("not a database") << u"garbage"_s << u"Seçilen dosya bir Pediakay yedeği değil"_s;
    QTest::newRow("another program's database") << u"foreign"_s << u"Seçilen dosya bir Pediakay yedeği değil (eksik"_s;
    QTest::newRow("a clinic file without one of its tables")
        << u"lacking"_s << u"Seçilen dosya bir Pediakay yedeği değil (eksik tablolar: recete)"_s;
    QTest::newRow("damaged pages") << u"damaged"_s << u"Yedek dosyası bozuk"_s;
    QTest::newRow("a newer program's file") << u"newer"_s << u"Yedek, bu programdan daha yeni"_s;
    QTest::newRow("the database itself") << u"itself"_s << u"Seçilen dosya veritabanının kendisi"_s;
}

void tst_Backup::restoreRefusesBadBackups()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString database = path(u"Data/Pediakay.db"_s);
    makeClinic(database, 7);
    QString backup = path(u"yedek.db"_s);
    if (kind == u"garbage"_s) {
        QFile f(backup);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    } else if (kind == u"foreign"_s) {
        SqliteHandle db(backup, SqliteHandle::Mode::Create);
        QVERIFY(db.exec(u"CREATE TABLE hastasicil (x); CREATE TABLE muayene (y);"_s));
    } else if (kind == u"lacking"_s) {
        makeClinic(backup, 2);
        SqliteHandle db(backup, SqliteHandle::Mode::ReadWrite);
        QVERIFY(db.exec(u"DROP TABLE recete"_s));
    } else if (kind == u"damaged"_s) {
        makeClinic(backup, 2000);
        // Overwrite a page in the middle of the file: the header still reads, the tree does not.
        QFile f(backup);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.size() > 40 * 4096);
        f.seek(f.size() / 2 / 4096 * 4096);
        f.write(QByteArray(4096 * 4, '\x5a'));
    } else if (kind == u"newer"_s) {
        makeClinic(backup, 2);
        SqliteHandle db(backup, SqliteHandle::Mode::ReadWrite);
        QVERIFY(db.exec(u"PRAGMA user_version = 999"_s));
    } else if (kind == u"itself"_s) {
        backup = database;
    }
    const BackupRestore::Result result
        = BackupRestore::restore(backup, u"Data/Pediakay.db"_s, QDateTime::currentDateTime());
    QVERIFY(!result.ok);
    QVERIFY2(result.text.startsWith(reason), qPrintable(result.text));
    QCOMPARE(count(database, u"SELECT count(*) FROM hastasicil"_s), 7);
    QCOMPARE(QDir(path(u"Data"_s)).entryList({ u"Pediakay*.db"_s }, QDir::Files), QStringList { u"Pediakay.db"_s });
}

QTEST_GUILESS_MAIN(tst_Backup)
#include "tst_backup.moc"
