// The engine's private LibreOffice profile: the installed version is recorded as the profile's
// last one, or LibreOffice takes each start for the first after an upgrade.
#include "engine/profile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace folivane::engine;

namespace {

// An installation folder whose registry holds main.xcd with the given text; returns program/.
QString FakeInstallation(const QTemporaryDir &dir, const QByteArray &mainXcd)
{
    QDir(dir.path()).mkpath(QStringLiteral("office/program"));
    QDir(dir.path()).mkpath(QStringLiteral("office/share/registry"));
    QFile xcd(dir.path() + QStringLiteral("/office/share/registry/main.xcd"));
    if (!xcd.open(QIODevice::WriteOnly) || xcd.write(mainXcd) != mainXcd.size())
        qFatal("cannot write the fake registry");
    return dir.path() + QStringLiteral("/office/program");
}

} // namespace

class TestEngineProfile : public QObject {
    Q_OBJECT
private slots:
    void installedVersion_data()
    {
        QTest::addColumn<QByteArray>("mainXcd");
        QTest::addColumn<QString>("version");
        // The schema declares the property empty; the value comes later, in the installation's data.
        QTest::newRow("schema, then value")
            << QByteArray("<prop oor:name=\"ooSetupVersion\" oor:type=\"xs:string\" oor:nillable=\"false\">\n<value/>\n</prop>"
                          "<prop oor:name=\"ooSetupVersionAboutBox\"><value>7.4.7.2</value></prop>"
                          "<prop oor:name=\"ooSetupVersion\">\n        <value>7.4</value>\n      </prop>")
            << QStringLiteral("7.4");
        QTest::newRow("no version") << QByteArray("<oor:data/>") << QString();
        QTest::newRow("no registry") << QByteArray() << QString();
    }
    void installedVersion()
    {
        QFETCH(QByteArray, mainXcd);
        QFETCH(QString, version);
        QTemporaryDir dir;
        const QString program = mainXcd.isEmpty() ? dir.path() + QStringLiteral("/nothing/program") : FakeInstallation(dir, mainXcd);
        QCOMPARE(QString::fromStdString(InstalledOfficeVersion(program.toStdString())), version);
    }

    void settingsRecordTheVersion()
    {
        QTemporaryDir dir;
        const QString program = FakeInstallation(dir, "<prop oor:name=\"ooSetupVersion\"><value>7.4</value></prop>");
        const QString profile = dir.path() + QStringLiteral("/profile");
        WriteProfileSettings(profile.toStdString(), program.toStdString());
        QFile file(profile + QStringLiteral("/user/registrymodifications.xcu"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" "
                              "oor:op=\"fuse\"><value>7.4</value></prop></item>\n</oor:items>"));
        QCOMPARE(text.count("ooSetupLastVersion"), 1);
    }

    // Where it runs, the real installation's version is found.
    void realInstallation()
    {
        const std::string program = "/usr/lib/libreoffice/program";
        if (!QFile::exists(QString::fromStdString(program)))
            QSKIP("LibreOffice is not installed in /usr/lib/libreoffice");
        QVERIFY(!InstalledOfficeVersion(program).empty());
    }
};

QTEST_GUILESS_MAIN(TestEngineProfile)
#include "test_engine_profile.moc"
