/*
 * Checks how file names given as native bytes are shown in messages, and how CR and LF characters
 * become newlines. HasTextName tells whether the bytes are valid UTF-8. EscapedName decodes what
 * is valid and spells each byte that is not as \xHH in upper case. WithNewlines turns each CR LF
 * pair, lone CR and lone LF into one newline.
 */
#include "common/line_breaks.h"
#include "common/native_names.h"

#include <QTest>

using namespace folivane;

class TestMessageText : public QObject {
    Q_OBJECT
private slots:
    void names_data()
    {
        QTest::addColumn<QByteArray>("native");
        QTest::addColumn<bool>("hasText");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("plain") << QByteArray("/d/a.doc") << true << "/d/a.doc";
        QTest::newRow("other scripts") << QByteArray("/d/\xc3\xa4rger \xe5\xa0\xb1\xe5\x91\x8a.doc") << true
                                       << QStringLiteral("/d/ärger 報告.doc");
        QTest::newRow("four-byte letter") << QByteArray("\xf0\x9f\x93\x84.doc") << true << QStringLiteral("📄.doc");
        QTest::newRow("the replacement character itself") << QByteArray("a\xef\xbf\xbd") << true << QStringLiteral("a\uFFFD");
        QTest::newRow("a Latin-1 byte") << QByteArray("/d/bad\xff.doc") << false << "/d/bad\\xFF.doc";
        QTest::newRow("two bad bytes") << QByteArray("\xfe\xfd") << false << "\\xFE\\xFD";
        QTest::newRow("cut-off sequence") << QByteArray("x\xc3") << false << "x\\xC3";
        // Only the lead byte is escaped; the ASCII letter after it stays as it is.
        QTest::newRow("lead without follower") << QByteArray("\xe5" "a") << false << "\\xE5a";
        QTest::newRow("overlong slash") << QByteArray("a\xc0\xaf") << false << "a\\xC0\\xAF";
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << false << "\\xED\\xA0\\x80";
        // Decoding resumes after a bad byte: the escaped byte is followed by the letter that the
        // next two bytes make.
        QTest::newRow("good after bad") << QByteArray("\xff\xc3\xa4") << false << QStringLiteral("\\xFFä");
        QTest::newRow("empty") << QByteArray() << true << "";
    }
    void names()
    {
        QFETCH(QByteArray, native);
        QFETCH(bool, hasText);
        QFETCH(QString, escaped);
        QCOMPARE(HasTextName(native), hasText);
        QCOMPARE(EscapedName(native), escaped);
    }

    void lineBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("CR LF") << "a\r\nb" << "a\nb";
        QTest::newRow("CR alone") << "a\r\rb" << "a\n\nb";
        QTest::newRow("LF stays") << "a\nb" << "a\nb";
        // LF CR is not a pair, so each byte is its own break, giving two newlines.
        QTest::newRow("LF CR is two breaks") << "a\n\rb" << "a\n\nb";
        QTest::newRow("none") << "ab" << "ab";
    }
    void lineBreaks()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(WithNewlines(text), shown);
    }
};

QTEST_GUILESS_MAIN(TestMessageText)
#include "test_message_text.moc"
