// Frames and replies between the client and the worker, no LibreOffice needed.
#include "engine/protocol.h"

#include <QTest>

#include <sys/socket.h>

using namespace folivane::engine;

namespace {
// Copies the four bytes of n as they lie in memory, so the length prefix is in host byte order;
// the broken-frame rows build their headers with it.
std::string LengthBytes(std::uint32_t n) { return std::string(reinterpret_cast<const char *>(&n), 4); }
} // namespace

class TestProtocol : public QObject {
    Q_OBJECT
private slots:
    // A frame written whole through a socket comes back whole, through the blocking reader and
    // through the collector fed a byte at a time.
    void roundTrip()
    {
        Writer w;
        // The fields are read back below in exactly this order; the negative double and the
        // non-ASCII text check that f64 and text come back byte for byte.
        w.op(Op::RenderPage).i32(3).i32(96).f64(-56.7).text("päge");
        int sv[2];
        // A connected socket pair inside one process lets the frame cross a real socket with no
        // worker running.
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        QVERIFY(WriteFrame(sv[0], w.data()));
        std::string got;
        // ReadFrame strips the length prefix, so got must equal the bare payload that was written.
        QVERIFY(ReadFrame(sv[1], got));
        QCOMPARE(got, w.data());
        ::close(sv[0]);
        ::close(sv[1]);

        Reader r(got);
        QCOMPARE(r.op(), Op::RenderPage);
        QCOMPARE(r.i32(), 3);
        QCOMPARE(r.i32(), 96);
        QCOMPARE(r.f64(), -56.7);
        QCOMPARE(r.text(), std::string("päge"));
        // more() returning false shows the reads used up the payload exactly, with nothing left
        // over.
        QVERIFY(!r.more());

        // EncodeFrame gives the length-prefixed bytes as a string, so the collector can be fed
        // without a socket.
        const std::string frame = EncodeFrame(w.data());
        FrameCollector c;
        // Each byte except the last, across both the length header and the payload, must leave the
        // collector Incomplete.
        for (std::size_t i = 0; i + 1 < frame.size(); ++i)
            QCOMPARE(c.add(&frame[i], 1), FrameCollector::State::Incomplete);
        QCOMPARE(c.add(&frame.back(), 1), FrameCollector::State::Complete);
        QCOMPARE(std::string(c.payload()), w.data());
    }

    // The collector never takes bytes of the next frame.
    void collectorStopsAtTheFrame()
    {
        const std::string two = EncodeFrame("ab") + EncodeFrame("cd");
        FrameCollector c;
        // A fresh collector asks for the four length bytes first and nothing more.
        QCOMPARE(c.wanted(), std::size_t(4));
        QCOMPARE(c.add(two.data(), two.size()), FrameCollector::State::Incomplete); // takes the length only
        // Once the header of "ab" is in, it wants just that frame's 2 payload bytes.
        QCOMPARE(c.wanted(), std::size_t(2));
        // The bytes offered here are "ab" plus the whole 6-byte frame of "cd"; Complete with a
        // payload of only "ab" shows the second frame was left alone.
        QCOMPARE(c.add(two.data() + 4, two.size() - 4), FrameCollector::State::Complete);
        QCOMPARE(std::string(c.payload()), std::string("ab"));
    }

    void brokenFrames_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("badLength");
        // One byte over kMaxFrame is refused on the header alone, even though payload bytes
        // follow.
        QTest::newRow("oversized") << QByteArray::fromStdString(LengthBytes(kMaxFrame + 1) + "x") << true;
        QTest::newRow("largest length") << QByteArray::fromStdString(LengthBytes(0xFFFFFFFFu)) << true;
        // A zero length counts as a bad length, just like an oversized one.
        QTest::newRow("empty frame") << QByteArray::fromStdString(LengthBytes(0)) << true;
        // A header promising 10 bytes with only 3 after it, and on the next row only 2 of the 4
        // header bytes, are not bad lengths: the collector keeps waiting.
        QTest::newRow("truncated payload") << QByteArray::fromStdString(LengthBytes(10) + "abc") << false;
        QTest::newRow("truncated length") << QByteArray("\x05\x00", 2) << false;
    }
    void brokenFrames()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, badLength);
        FrameCollector c;
        const auto state = c.add(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        // badLength separates refusing a header from waiting for more bytes; neither case may ever
        // report Complete.
        QCOMPARE(state == FrameCollector::State::BadLength, badLength);
        QVERIFY(state != FrameCollector::State::Complete);

        // The blocking reader refuses them too: the writer closes after them.
        int sv[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        QVERIFY(WriteAll(sv[0], bytes.constData(), static_cast<std::size_t>(bytes.size())));
        ::close(sv[0]);
        std::string got;
        // With the write end closed, the reader hits end of file before a whole valid frame, so
        // ReadFrame returns false instead of blocking.
        QVERIFY(!ReadFrame(sv[1], got));
        ::close(sv[1]);
    }

    void replies_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("retire");
        QTest::newRow("ok") << QByteArray::fromStdString(Writer().status(Status::Ok).i32(7).data()) << int(Status::Ok) << QString() << false;
        QTest::newRow("failed") << QByteArray::fromStdString(FailedReply("No page 9.", false).data()) << int(Status::Failed)
                                << QStringLiteral("No page 9.") << false;
        QTest::newRow("failed, retire") << QByteArray::fromStdString(FailedReply("Gave up.", true).data()) << int(Status::Failed)
                                        << QStringLiteral("Gave up.") << true;
        // A Failed reply that ends right after its text, with no retire byte, still parses, and
        // retire reads as false.
        QTest::newRow("failed without the retire byte") << QByteArray::fromStdString(Writer().status(Status::Failed).text("Old.").data())
                                                        << int(Status::Failed) << QStringLiteral("Old.") << false;
        QTest::newRow("ready") << QByteArray::fromStdString(ReadyReply("7.4", "").data()) << int(Status::Ready) << QString() << false;
    }
    void replies()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, status);
        QFETCH(QString, description);
        QFETCH(bool, retire);
        // The view is sized explicitly, so zero bytes inside the payload stay part of it.
        const Reply r = ParseReply(std::string_view(payload.constData(), static_cast<std::size_t>(payload.size())));
        QCOMPARE(int(r.status), status);
        QCOMPARE(QString::fromStdString(r.description), description);
        QCOMPARE(r.retire, retire);
    }

    void shortMessagesThrow()
    {
        // Two bytes cannot hold an i32, so the read throws instead of running past the end.
        Reader r(std::string_view("\x01\x02", 2));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, r.i32());
        // These four bytes name a nonzero text length in either byte order, but no bytes follow,
        // so text() throws.
        Reader t(std::string_view("\xff\x00\x00\x00", 4));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, t.text());
    }
};

QTEST_GUILESS_MAIN(TestProtocol)
#include "test_protocol.moc"
