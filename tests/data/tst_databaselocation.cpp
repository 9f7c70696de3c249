#include "Connection.h"
#include "DatabaseLocation.h"
#include "Schema.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Choosing the database (address, settings file, command line) and what the program says when a
// server's database cannot be used.
class tst_DatabaseLocation final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void fromSettings_data();
    void fromSettings();
    void commandLineComesFirst();
    void serverRefuses_data();
    void serverRefuses();
    void foreignTablesLeftAlone();
    void password_data();
    void password();
};

void tst_DatabaseLocation::parse_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");

    QTest::newRow("full") << u"postgresql://pediakay@sunucu:5433/klinik"_s << true << u"sunucu"_s << 5433 << u"klinik"_s
                          << u"pediakay"_s;
    QTest::newRow("default port") << u"postgresql://ali@sunucu/klinik"_s << true << u"sunucu"_s << 5432 << u"klinik"_s
                                  << u"ali"_s;
    QTest::newRow("short scheme") << u"postgres://ali@sunucu/klinik"_s << true << u"sunucu"_s << 5432 << u"klinik"_s
                                  << u"ali"_s;
    QTest::newRow("socket folder") << u"postgresql://ali@localhost:54329/klinik?host=/tmp/pg"_s << true << u"/tmp/pg"_s
                                   << 54329 << u"klinik"_s << u"ali"_s;
    QTest::newRow("socket folder with a space")
        << u"postgresql://ali@localhost:54329/klinik?host=/tmp/Klinik%20Programı"_s << true << u"/tmp/Klinik Programı"_s
        << 54329 << u"klinik"_s << u"ali"_s;
    QTest::newRow("password refused") << u"postgresql://ali:gizli@sunucu/klinik"_s << false << QString() << 0
                                      << QString() << QString();
    QTest::newRow("no database") << u"postgresql://ali@sunucu:5432/"_s << false << QString() << 0 << QString()
                                 << QString();
    QTest::newRow("a file") << u"Data/Pediakay.db"_s << false << QString() << 0 << QString() << QString();
}

void tst_DatabaseLocation::parse()
{
    QFETCH(QString, address);
    QFETCH(bool, ok);
    const DatabaseLocation::Server server = DatabaseLocation::parse(address);
    QCOMPARE(server.ok, ok);
    if (!ok) {
        QVERIFY(!server.error.isEmpty());
        // The password never comes back in a message either.
        QVERIFY(!server.error.contains(u"gizli"_s));
        return;
    }
    QTEST(server.host, "host");
    QTEST(server.port, "port");
    QTEST(server.database, "database");
    QTEST(server.user, "user");
    // The address made of the parts names the same server.
    const DatabaseLocation::Server again
        = DatabaseLocation::parse(DatabaseLocation::address(server.user, server.host, server.port, server.database));
    QVERIFY(again.ok);
    QCOMPARE(again.host, server.host);
    QCOMPARE(again.port, server.port);
    QCOMPARE(again.database, server.database);
}

void tst_DatabaseLocation::fromSettings_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("error");

    QTest::newRow("server") << u"[Veritabani]\nMotor=PostgreSQL\nSunucu=sunucu\nPort=5433\nVeritabani=klinik\n"
                               u"Kullanici=pediakay\n"_s
                            << u"postgresql://pediakay@sunucu:5433/klinik"_s << false;
    QTest::newRow("engine in small letters, default port")
        << u"[Veritabani]\nMotor=postgresql\nSunucu=sunucu\nVeritabani=klinik\n"_s
        << u"postgresql://sunucu:5432/klinik"_s << false;
    QTest::newRow("SQLite named") << u"[Veritabani]\nMotor=SQLite\n"_s << QString() << false;
    QTest::newRow("nothing named") << u"[Veritabani]\n"_s << QString() << false;
    QTest::newRow("password refused") << u"[Veritabani]\nMotor=PostgreSQL\nSunucu=s\nVeritabani=k\nParola=gizli\n"_s
                                      << QString() << true;
    QTest::newRow("unknown engine") << u"[Veritabani]\nMotor=Oracle\n"_s << QString() << true;
    QTest::newRow("no server") << u"[Veritabani]\nMotor=PostgreSQL\nVeritabani=k\n"_s << QString() << true;
    QTest::newRow("no database") << u"[Veritabani]\nMotor=PostgreSQL\nSunucu=s\n"_s << QString() << true;
    QTest::newRow("port not a number") << u"[Veritabani]\nMotor=PostgreSQL\nSunucu=s\nVeritabani=k\nPort=beş\n"_s
                                       << QString() << true;
    QTest::newRow("port out of range") << u"[Veritabani]\nMotor=PostgreSQL\nSunucu=s\nVeritabani=k\nPort=70000\n"_s
                                       << QString() << true;
}

void tst_DatabaseLocation::fromSettings()
{
    QFETCH(QString, content);
    QFETCH(QString, address);
    QFETCH(bool, error);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"Veritabani.ini"_s);
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(content.toUtf8());
    out.close();
    QString problem;
    QCOMPARE(DatabaseLocation::fromSettings(file, &problem), address);
    QCOMPARE(!problem.isEmpty(), error);
    QVERIFY(!problem.contains(u"gizli"_s));
}

void tst_DatabaseLocation::commandLineComesFirst()
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QDir().mkpath(u"Data"_s);
    QFile out(DatabaseLocation::settingsFile());
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("[Veritabani]\nMotor=PostgreSQL\nSunucu=dosyadaki\nVeritabani=klinik\n");
    out.close();
    QString error;
    const QString given = u"postgresql://ali@komutsatiri:5432/klinik"_s;
    QCOMPARE(DatabaseLocation::choose({ u"pediakay"_s, u"--database"_s, given }, &error), given);
    QVERIFY(error.isEmpty());
    QCOMPARE(DatabaseLocation::choose({ u"pediakay"_s }, &error), u"postgresql://dosyadaki:5432/klinik"_s);
    QVERIFY(error.isEmpty());
    DatabaseLocation::choose({ u"pediakay"_s, u"--database"_s }, &error);
    QVERIFY(!error.isEmpty());
    error.clear();
    QFile::remove(DatabaseLocation::settingsFile());
    QCOMPARE(DatabaseLocation::choose({ u"pediakay"_s }, &error), Connection::defaultPath());
    QVERIFY(error.isEmpty());
    QDir::setCurrent(previous);
}

void tst_DatabaseLocation::serverRefuses_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("unknown user") << u"user"_s;
    QTest::newRow("unknown database") << u"database"_s;
    QTest::newRow("unreachable server") << u"host"_s;
}

// Each refusal is told with the server's own text after the program's words; nothing is opened.
void tst_DatabaseLocation::serverRefuses()
{
    if (!TestDatabase::postgresqlChosen())
        QSKIP("a server's refusals are tried in the PostgreSQL run");
    if (TestDatabase::serverMissing())
        QSKIP("PostgreSQL chosen without a server (PEDIAKAY_TEST_POSTGRES)");
    QFETCH(QString, what);
    TestDatabase db;
    QVERIFY2(db.error().isEmpty(), qPrintable(db.error()));
    DatabaseLocation::Server s = DatabaseLocation::parse(db.location());
    QString serverText;
    if (what == u"user"_s) {
        s.user = u"kimse_degil"_s;
        serverText = u"kimse_degil"_s;
    } else if (what == u"database"_s) {
        s.database = u"olmayan_klinik"_s;
        serverText = u"olmayan_klinik"_s;
    } else {
        s.host = QDir::tempPath() + u"/pediakay-no-server-here"_s;
        serverText = u"pediakay-no-server-here"_s;
    }
    Connection c(DatabaseLocation::address(s.user, s.host, s.port, s.database));
    QVERIFY(!c.open());
    QVERIFY(!c.isOpen());
    QVERIFY2(c.lastError().startsWith(u"Veritabanına bağlanılamadı: "_s), qPrintable(c.lastError()));
    QVERIFY2(c.lastError().contains(serverText), qPrintable(c.lastError()));
}

void tst_DatabaseLocation::foreignTablesLeftAlone()
{
    if (!TestDatabase::postgresqlChosen())
        QSKIP("a server's database is tried in the PostgreSQL run");
    if (TestDatabase::serverMissing())
        QSKIP("PostgreSQL chosen without a server (PEDIAKAY_TEST_POSTGRES)");
    TestDatabase db;
    QVERIFY2(db.error().isEmpty(), qPrintable(db.error()));
    {
        // The test database comes with the clinic's tables: make it another program's instead.
        QSqlDatabase plain = db.open(u"foreign"_s);
        QVERIFY(plain.isOpen());
        QSqlQuery q(plain);
        QVERIFY(q.exec(u"DROP SCHEMA public CASCADE"_s));
        QVERIFY(q.exec(u"CREATE SCHEMA public"_s));
        QVERIFY(q.exec(u"CREATE TABLE faturalar (no integer)"_s));
        plain.close();
    }
    QSqlDatabase::removeDatabase(u"foreign"_s);
    Connection c(db.location());
    QVERIFY(!c.open());
    QVERIFY2(c.lastError().contains(u"faturalar"_s), qPrintable(c.lastError()));
    QSqlDatabase plain = db.open(u"foreign2"_s);
    QSqlQuery q(plain);
    QVERIFY(q.exec(u"SELECT count(*) FROM information_schema.tables WHERE table_schema = 'public'"_s));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    plain.close();
}

void tst_DatabaseLocation::password_data()
{
    QTest::addColumn<QByteArray>("given");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("wrong password") << QByteArray("yanlis-parola") << false
                                    << u"password authentication failed for user \"pediakay_parola\""_s;
    QTest::newRow("no password") << QByteArray() << false << u"no password supplied"_s;
    QTest::newRow("right password") << QByteArray("Dogru-Parola 1") << true << QString();
}

// A user the server asks a password of (scripts/test.sh makes the server ask it of
// pediakay_parola): the password comes from the environment, and a wrong one is refused with
// the server's own text.
void tst_DatabaseLocation::password()
{
    if (!TestDatabase::postgresqlChosen())
        QSKIP("a server's password is tried in the PostgreSQL run");
    if (TestDatabase::serverMissing())
        QSKIP("PostgreSQL chosen without a server (PEDIAKAY_TEST_POSTGRES)");
    QFETCH(QByteArray, given);
    QFETCH(bool, opens);
    QFETCH(QString, refusal);
    TestDatabase db;
    QVERIFY2(db.error().isEmpty(), qPrintable(db.error()));
    {
        QSqlDatabase plain = db.open(u"password-role"_s);
        QVERIFY(plain.isOpen());
        QSqlQuery q(plain);
        q.exec(u"CREATE ROLE pediakay_parola LOGIN SUPERUSER"_s);
        QVERIFY(q.exec(u"ALTER ROLE pediakay_parola PASSWORD 'Dogru-Parola 1'"_s));
        plain.close();
    }
    QSqlDatabase::removeDatabase(u"password-role"_s);

    QTemporaryDir home;
    const QByteArray previousPassword = qgetenv("PGPASSWORD");
    const QByteArray previousFile = qgetenv("PGPASSFILE");
    // No password file of the developer's answers in its place.
    qputenv("PGPASSFILE", home.filePath(u"pgpass"_s).toUtf8());
    if (given.isNull())
        qunsetenv("PGPASSWORD");
    else
        qputenv("PGPASSWORD", given);
    DatabaseLocation::Server s = DatabaseLocation::parse(db.location());
    Connection c(DatabaseLocation::address(u"pediakay_parola"_s, s.host, s.port, s.database));
    const bool opened = c.open();
    const QString error = c.lastError();
    c.close();
    previousPassword.isNull() ? qunsetenv("PGPASSWORD") : qputenv("PGPASSWORD", previousPassword);
    previousFile.isNull() ? qunsetenv("PGPASSFILE") : qputenv("PGPASSFILE", previousFile);

    QVERIFY2(opened == opens, qPrintable(error));
    if (!opens) {
        QVERIFY2(error.startsWith(u"Veritabanına bağlanılamadı: "_s), qPrintable(error));
        QVERIFY2(error.contains(refusal), qPrintable(error));
    }
}

QTEST_GUILESS_MAIN(tst_DatabaseLocation)
#include "tst_databaselocation.moc"
