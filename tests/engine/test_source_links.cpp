// The links LibreOffice loads while reading a document, found in the document's own text: which
// elements count (and which do not), whatever their namespace prefix and quoting, and RTF's
// INCLUDEPICTURE fields in their written forms; then made absolute for their judgement.
#include "engine/source_links.h"

#include <QTest>

using namespace folivane::engine;

namespace {
// Turns the engine's strings into a QStringList, keeping their order, so QCOMPARE can match the
// data rows and print both lists when they differ.
QStringList Texts(const std::vector<std::string> &list)
{
    QStringList out;
    for (const std::string &s : list)
        out << QString::fromStdString(s);
    return out;
}
} // namespace

class TestSourceLinks : public QObject {
    Q_OBJECT
private slots:
    void odf_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QStringList>("found");
        // An xlink:type attribute beside the href changes nothing, and a relative path comes back
        // exactly as written.
        QTest::newRow("paragraph background") << R"(<style:background-image xlink:href="../x.png" xlink:type="simple"/>)" << QStringList{"../x.png"};
        QTest::newRow("other prefixes, single quotes") << R"(<s:background-image l:type='simple' l:href='http://h/p.png'/>)" << QStringList{"http://h/p.png"};
        // The &amp; entity in the attribute value comes back decoded to a plain &.
        QTest::newRow("escaped") << R"(<style:background-image xlink:href="a.png?x=1&amp;y=2"/>)" << QStringList{"a.png?x=1&y=2"};
        // Two loading elements in one document come back in document order.
        QTest::newRow("fill and bullet pictures")
            << R"(<draw:fill-image draw:name="f" xlink:href="/etc/f.png"/><text:list-level-style-image xlink:href="b.png"/>)"
            << QStringList{"/etc/f.png", "b.png"};
        // A text:a hyperlink is never loaded, and draw:fill-image-name only names a fill, so
        // neither yields a link.
        QTest::newRow("not loaded: a hyperlink, a fill's name") << R"(<text:a xlink:href="http://h/"/><style:graphic-properties draw:fill-image-name="f"/>)"
                                                               << QStringList{};
        QTest::newRow("an element without a link") << R"(<style:background-image/>)" << QStringList{};
    }
    void odf()
    {
        QFETCH(QString, xml);
        QFETCH(QStringList, found);
        QCOMPARE(Texts(OdfLoadedReferences(xml.toStdString())), found);
    }

    void rtf_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("quoted") << R"({\field{\*\fldinst INCLUDEPICTURE "/tmp/secret.png" }{\fldrslt }})" << QStringList{"/tmp/secret.png"};
        // In the RTF text, the doubled backslash before d and before * stands for one field
        // switch; the path after the switches is still found.
        QTest::newRow("switches first") << R"({\*\fldinst INCLUDEPICTURE \\d "pic.png" \\* MERGEFORMAT })" << QStringList{"pic.png"};
        QTest::newRow("unquoted") << R"({\*\fldinst INCLUDEPICTURE http://h/p.png })" << QStringList{"http://h/p.png"};
        // Each separator appears as four backslashes in the RTF text, one escaping level for RTF
        // and one for the field code, and comes back as a single backslash.
        QTest::newRow("backslashes written twice") << R"({\*\fldinst INCLUDEPICTURE "C:\\\\pics\\\\a.png"})" << QStringList{"C:\\pics\\a.png"};
        // Only INCLUDEPICTURE inside a field instruction counts, so INCLUDETEXT in plain body text
        // yields nothing.
        QTest::newRow("no field") << R"({\rtf1 INCLUDETEXT "a.rtf"})" << QStringList{};
    }
    void rtf()
    {
        QFETCH(QString, rtf);
        QFETCH(QStringList, found);
        QCOMPARE(Texts(RtfIncludedPictures(rtf.toStdString())), found);
    }

    void absolute_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("url");
        QTest::newRow("a URL") << "http://h/p.png" << "http://h/p.png";
        QTest::newRow("a file URL") << "file:///etc/p.png" << "file:///etc/p.png";
        // An absolute path becomes a file URL, with its space percent-encoded as %20.
        QTest::newRow("an absolute path") << "/etc/a b.png" << "file:///etc/a%20b.png";
        // A relative reference is appended to the encoded base folder, and the ".." is kept, not
        // resolved.
        QTest::newRow("relative") << "../x.png" << "file:///docs/a%20b/../x.png";
        // "C:" is not taken as a URL scheme, so the path is treated as relative and appended with
        // its backslash intact.
        QTest::newRow("a drive is no scheme") << "C:\\x.png" << "file:///docs/a%20b/C:\\x.png";
    }
    void absolute()
    {
        QFETCH(QString, reference);
        QFETCH(QString, url);
        QCOMPARE(QString::fromStdString(AbsoluteReference(reference.toStdString(), "/docs/a b")), url);
    }
};

QTEST_GUILESS_MAIN(TestSourceLinks)
#include "test_source_links.moc"
