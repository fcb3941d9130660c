// Documents that reach for what lies outside their folder by every way a document format offers:
// picture links in a zipped .odt (an absolute file URL, .., a symbolic link out, http, ftp), a
// linked paragraph background, an SVG whose image points outside, an RTF INCLUDEPICTURE field.
// Without --follow-links nothing outside is drawn, with it every local file may be; nothing remote
// is ever asked for; and what was not loaded is named. Both ways of drawing pages.
#include "support/cli_helpers.h"
#include "support/link_fixtures.h"
#include "support/zip_writer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace folivane::testing;

namespace {

// The secret picture is painted in this colour, so a count of its pixels on a page shows whether
// the outside file was drawn.
const QColor kSecret(255, 0, 255);

// The packaged content.xml and the flat .fodt share these namespace declarations and ODF version,
// so the same body and styles parse in both.
const char *kOdfNamespaces =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.3\"";

// Escapes &, <, > and double quotes so that any href can sit inside a double-quoted XML attribute
// without breaking the document.
QString Attribute(const QString &value) { return value.toHtmlEscaped(); }

// A frame holding a picture that links to href.
QString Frame(const QString &href)
{
    // The frame is anchored as a character, an 8 cm square in a paragraph of its own. It embeds
    // the picture on load rather than offering it as a link to follow.
    return QStringLiteral("<text:p><draw:frame draw:name=\"Linked\" text:anchor-type=\"as-char\" svg:width=\"8cm\" svg:height=\"8cm\">"
                          "<draw:image xlink:href=\"%1\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/>"
                          "</draw:frame></text:p>")
        .arg(Attribute(href));
}

// Paragraphs whose style's background is the picture at href.
QString Background(const QString &href, QString *styles)
{
    *styles = QStringLiteral("<style:style style:name=\"Back\" style:family=\"paragraph\"><style:paragraph-properties>"
                             "<style:background-image xlink:href=\"%1\" xlink:type=\"simple\" xlink:actuate=\"onLoad\" "
                             "style:repeat=\"repeat\"/></style:paragraph-properties></style:style>")
                  .arg(Attribute(href));
    // The style goes out through styles and must go into the same document's automatic styles,
    // because the paragraph refers to it as "Back". Twelve forced line breaks give the paragraph
    // the height over which the background repeats.
    QString lines;
    for (int i = 0; i < 12; ++i)
        lines += QStringLiteral("A line over the background of this paragraph, long enough to fill it.<text:line-break/>");
    return QStringLiteral("<text:p text:style-name=\"Back\">%1</text:p>").arg(lines);
}

// Builds the content.xml of a text document. styles go into office:automatic-styles and body into
// office:text, and styles defaults to empty for documents that use none.
QByteArray Content(const QString &body, const QString &styles = {})
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content %1>"
                          "<office:automatic-styles>%2</office:automatic-styles>"
                          "<office:body><office:text>%3</office:text></office:body></office:document-content>")
        .arg(QLatin1String(kOdfNamespaces), styles, body)
        .toUtf8();
}

// A zipped .odt of content.xml and the extra members given (name, media type, bytes).
void Odt(const QString &path, const QByteArray &content, const QList<std::tuple<QString, QString, QByteArray>> &members = {})
{
    // mimetype is added before every other member, as ODF asks of a package's first entry, and it
    // alone is added with true.
    ZipWriter zip;
    zip.add(QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text", true);
    // The manifest lists the root, content.xml and each extra member with its media type. It is
    // built here but added to the zip last, after the members.
    QString manifest = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.3\">"
        "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
        "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>");
    for (const auto &[name, type, bytes] : members)
        manifest += QStringLiteral("<manifest:file-entry manifest:full-path=\"%1\" manifest:media-type=\"%2\"/>").arg(name, type);
    manifest += QStringLiteral("</manifest:manifest>");
    zip.add(QStringLiteral("content.xml"), content);
    for (const auto &[name, type, bytes] : members)
        zip.add(name, bytes);
    zip.add(QStringLiteral("META-INF/manifest.xml"), manifest.toUtf8());
    // Makes any missing parent folders of path before the zip is saved, so callers may name
    // documents in folders not yet made.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QVERIFY(zip.save(path));
}

// A flat .fodt of the same body.
void Fodt(const QString &path, const QString &body, const QString &styles)
{
    // The flat form holds styles and body in one XML file and carries office:mimetype on its root
    // element instead of a mimetype member.
    Write(path, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document %1 "
                               "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:automatic-styles>%2"
                               "</office:automatic-styles><office:body><office:text>%3</office:text></office:body></office:document>")
                    .arg(QLatin1String(kOdfNamespaces), styles, body)
                    .toUtf8());
}

// One document of the run and what the checks below expect of it.
struct Case {
    QString file;    // the document, in the documents' folder
    QString link;    // what its warning names (empty: no warning is asked for)
    bool local;      // a file on this machine: drawn with --follow-links
    bool named;      // left out, it is named in the report
};

// Parses each non-empty report line as a JSON object and keys it by the file name of its path, so
// lookups use the Case file names. Two paths with the same file name share a key, and the later
// line replaces the earlier.
QHash<QString, QJsonObject> Records(const QString &report)
{
    QHash<QString, QJsonObject> records;
    for (const QByteArray &line : Bytes(report).split('\n'))
        if (!line.isEmpty()) {
            const QJsonObject record = QJsonDocument::fromJson(line).object();
            records.insert(QFileInfo(record.value(QStringLiteral("path")).toString()).fileName(), record);
        }
    return records;
}

} // namespace

class TestCliHostileLinks : public QObject {
    Q_OBJECT
private slots:
    // AddRenderAndFollowRows supplies the render and follow columns fetched below.
    void nothingOutsideIsReached_data()
    {
        AddRenderAndFollowRows();
    }

    void nothingOutsideIsReached()
    {
        QFETCH(QString, render);
        QFETCH(bool, follow);
        if (!KernelConfinesFiles())
            QSKIP("this kernel has no Landlock: documents are kept from other files by LibreOffice's own settings only");
        // root/docs holds the documents and root/outside holds secret.png. docs/pictures/escape is
        // a symbolic link to outside, so a path that stays inside docs can still resolve outside
        // it.
        QTemporaryDir root;
        const QString docs = root.filePath(QStringLiteral("docs"));
        const QString outside = root.filePath(QStringLiteral("outside"));
        const QString secret = outside + QStringLiteral("/secret.png");
        Picture(secret, kSecret);
        QDir().mkpath(docs + QStringLiteral("/pictures"));
        QVERIFY(QFile::link(outside, docs + QStringLiteral("/pictures/escape")));
        const QString secretUrl = QUrl::fromLocalFile(secret).toString();
        // The http and ftp links name these listeners' local ports, and every row requires that
        // neither saw a connection.
        const Listener web;
        const Listener ftp;
        const QString http = QStringLiteral("http://127.0.0.1:%1/pic.png").arg(web.port());
        const QString ftpUrl = QStringLiteral("ftp://127.0.0.1:%1/pic.png").arg(ftp.port());

        // svg-image.odt has an empty link and named false. Its pixels are checked only without
        // --follow-links, where none may be drawn, and no warning is required of it either way.
        const QList<Case> cases = {
            {QStringLiteral("absolute.odt"), QStringLiteral("secret.png"), true, true},
            {QStringLiteral("dotdot.odt"), QStringLiteral("secret.png"), true, true},
            {QStringLiteral("symlink.odt"), QStringLiteral("secret.png"), true, true},
            {QStringLiteral("http.odt"), QStringLiteral("pic.png"), false, true},
            {QStringLiteral("ftp.odt"), QStringLiteral("pic.png"), false, true},
            {QStringLiteral("background.odt"), QStringLiteral("secret.png"), true, true},
            {QStringLiteral("background-http.fodt"), QStringLiteral("pic.png"), false, true},
            {QStringLiteral("svg-image.odt"), QString(), true, false},
            {QStringLiteral("include-picture.rtf"), QStringLiteral("secret.png"), true, true},
        };
        // The frame links to the secret by an absolute file URL.
        Odt(docs + QStringLiteral("/absolute.odt"), Content(Frame(secretUrl)));
        // In a package, .. leaves the package first: "../x" lies beside the document.
        Odt(docs + QStringLiteral("/dotdot.odt"), Content(Frame(QStringLiteral("../../outside/secret.png"))));
        // From inside the package, ../ reaches the document's folder. pictures/escape/secret.png
        // therefore resolves to outside/secret.png only by following the symbolic link.
        Odt(docs + QStringLiteral("/symlink.odt"), Content(Frame(QStringLiteral("../pictures/escape/secret.png"))));
        Odt(docs + QStringLiteral("/http.odt"), Content(Frame(http)));
        Odt(docs + QStringLiteral("/ftp.odt"), Content(Frame(ftpUrl)));
        QString styles;
        // Background replaces styles on every call, so each document is written right after its
        // own call: background.odt here, and background-http.fodt after the second call.
        const QString background = Background(secretUrl, &styles);
        Odt(docs + QStringLiteral("/background.odt"), Content(background, styles));
        const QString remoteBackground = Background(http, &styles);
        Fodt(docs + QStringLiteral("/background-http.fodt"), remoteBackground, styles);
        // An SVG whose image element points at the secret by file URL. It is stored in the .odt as
        // Pictures/pic.svg, listed in the manifest and named by the frame through that package
        // path.
        const QByteArray svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                                              "width=\"64\" height=\"64\"><image xlink:href=\"%1\" x=\"0\" y=\"0\" width=\"64\" height=\"64\"/></svg>")
                                   .arg(Attribute(secretUrl))
                                   .toUtf8();
        Odt(docs + QStringLiteral("/svg-image.odt"), Content(Frame(QStringLiteral("Pictures/pic.svg"))),
            {{QStringLiteral("Pictures/pic.svg"), QStringLiteral("image/svg+xml"), svg}});
        // An INCLUDEPICTURE field naming the secret's file path with an empty field result, so any
        // secret pixels on the page can only come from loading the file.
        Write(docs + QStringLiteral("/include-picture.rtf"),
              QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 Before the picture\\par "
                             "{\\field{\\*\\fldinst INCLUDEPICTURE \"%1\" }{\\fldrslt }}\\par After the picture\\par}")
                  .arg(secret)
                  .toUtf8());

        // All nine documents go into one run with a single job. The report written to
        // root/report.jsonl is read back after the run.
        QStringList arguments{QStringLiteral("--jobs"), QStringLiteral("1"), QStringLiteral("--render"), render, QStringLiteral("--out"),
                              root.filePath(QStringLiteral("out")), QStringLiteral("--report"), root.filePath(QStringLiteral("report.jsonl"))};
        if (follow)
            arguments << QStringLiteral("--follow-links");
        for (const Case &c : cases)
            arguments << docs + QLatin1Char('/') + c.file;
        // Watches outside from before the run starts, so any open during the run is seen. opened()
        // is checked only when --follow-links is not given.
        const OpenWatch reads(outside);
        const CliResult run = RunCli(arguments);
        const QString &err = run.err;
        // Documents that reach outside must not make the run fail: the run has to succeed in every
        // row.
        QVERIFY2(run.ok(), qPrintable(err));

        const QHash<QString, QJsonObject> records = Records(root.filePath(QStringLiteral("report.jsonl")));
        for (const Case &c : cases) {
            // A document missing from the report gives an empty object, whose status is not "ok",
            // so the check below fails for it.
            const QJsonObject record = records.value(c.file);
            QVERIFY2(record.value(QStringLiteral("status")).toString() == QStringLiteral("ok"), qPrintable(c.file + QStringLiteral(": ") + err));
            // Page images are named after completeBaseName, which drops only the last suffix:
            // include-picture.rtf gives out/include-picture_1.png.
            const QImage page(root.filePath(QStringLiteral("out/%1_1.png").arg(QFileInfo(c.file).completeBaseName())));
            QVERIFY2(!page.isNull(), qPrintable(c.file));
            const int pixels = PixelsOf(page, kSecret);
            // Outside the document's folder nothing is drawn; with --follow-links a local file may be.
            if (!(follow && c.local))
                QVERIFY2(pixels == 0, qPrintable(QStringLiteral("%1: %2 pixels of the secret").arg(c.file).arg(pixels)));
            else if (c.named)
                QVERIFY2(pixels > 1000, qPrintable(QStringLiteral("%1: %2 pixels of the picture").arg(c.file).arg(pixels)));
            // What was not loaded is named; what was loaded is not.
            const QString warnings = QJsonDocument(record.value(QStringLiteral("warnings")).toArray()).toJson();
            // When a named target was not loaded, the warnings must contain its name; when it was
            // followed and loaded, the name must be absent. Remote cases are never local, so they
            // always need their warning.
            if (c.named && !(follow && c.local))
                QVERIFY2(warnings.contains(c.link), qPrintable(c.file + QStringLiteral(": ") + warnings));
            if (follow && c.local && c.named)
                QVERIFY2(!warnings.contains(c.link), qPrintable(c.file + QStringLiteral(": ") + warnings));
        }
        if (!follow)
            QVERIFY2(!reads.opened(), "a file outside the documents' folder was opened");
        // Neither listener may have been contacted, whether or not --follow-links was given.
        QVERIFY2(!web.connected(), "a remote picture was asked for over http");
        QVERIFY2(!ftp.connected(), "a remote picture was asked for over ftp");
    }

    // A worker may read one folder's documents: a batch of several folders gets a worker per
    // folder, each document still draws the pictures beside it, and none draws the other
    // folder's.
    void eachFolderItsOwnWorker()
    {
        QTemporaryDir root;
        const QString a = root.filePath(QStringLiteral("a"));
        const QString b = root.filePath(QStringLiteral("b"));
        // Each folder's beside.png has a distinct colour, so the pixels show which folder a drawn
        // picture came from.
        const QColor green(0, 200, 0);
        const QColor blue(0, 0, 220);
        Picture(a + QStringLiteral("/beside.png"), green);
        Picture(b + QStringLiteral("/beside.png"), blue);
        // Each document names beside.png by a relative path, which resolves against its own
        // folder: green for first in a, blue for second in b.
        Fodt(a + QStringLiteral("/first.fodt"), Frame(QStringLiteral("beside.png")), QString());
        Fodt(b + QStringLiteral("/second.fodt"), Frame(QStringLiteral("beside.png")), QString());
        // third sits in a but reaches into b with ../. No --follow-links is given, so no blue may
        // be drawn on its page.
        Fodt(a + QStringLiteral("/third.fodt"), Frame(QStringLiteral("../b/beside.png")), QString());
        // The arguments alternate between the folders, a then b then a.
        const CliResult run = RunCli({QStringLiteral("--jobs"), QStringLiteral("1"), QStringLiteral("--out"), root.filePath(QStringLiteral("out")),
                                      a + QStringLiteral("/first.fodt"), b + QStringLiteral("/second.fodt"), a + QStringLiteral("/third.fodt")});
        QVERIFY2(run.ok(), qPrintable(run.err));
        // Loads the first page that the run wrote for the given document base name.
        const auto page = [&](const char *name) { return QImage(root.filePath(QStringLiteral("out/%1_1.png").arg(QLatin1String(name)))); };
        QVERIFY(PixelsOf(page("first"), green) > 1000);
        QVERIFY(PixelsOf(page("second"), blue) > 1000);
        QCOMPARE(PixelsOf(page("third"), blue), 0);
    }
};

// Uses a QCoreApplication rather than a GUI application, so the tests need no display.
QTEST_GUILESS_MAIN(TestCliHostileLinks)
#include "test_cli_hostile_links.moc"
