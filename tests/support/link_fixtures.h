#pragma once

// What the tests of linked content share: files placed, pictures of one colour, the pixels of a
// colour on a page, and a listener that must never be connected to.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace folivane::testing {

inline void Write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

inline void Picture(const QString &path, const QColor &colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(64, 64, QImage::Format_RGB888);
    image.fill(colour);
    if (!image.save(path))
        qFatal("cannot write %s", qPrintable(path));
}

inline int PixelsOf(const QImage &page, const QColor &colour)
{
    int n = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            n += qAbs(c.red() - colour.red()) < 40 && qAbs(c.green() - colour.green()) < 40 && qAbs(c.blue() - colour.blue()) < 40;
        }
    return n;
}

// One A4 page holding one picture frame that links to href.
inline QByteArray LinkingDocument(const QString &href)
{
    return QString::fromLatin1(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"\n"
        "  xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\"\n"
        "  xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"\n"
        "  xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\"\n"
        "  xmlns:xlink=\"http://www.w3.org/1999/xlink\"\n"
        "  xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\"\n"
        "  xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\"\n"
        "  office:version=\"1.3\" office:mimetype=\"application/vnd.oasis.opendocument.text\">\n"
        "  <office:automatic-styles>\n"
        "    <style:page-layout style:name=\"A4\"><style:page-layout-properties fo:page-width=\"21cm\" fo:page-height=\"29.7cm\"\n"
        "      fo:margin-top=\"2cm\" fo:margin-bottom=\"2cm\" fo:margin-left=\"2cm\" fo:margin-right=\"2cm\"/></style:page-layout>\n"
        "  </office:automatic-styles>\n"
        "  <office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"A4\"/></office:master-styles>\n"
        "  <office:body><office:text><text:p><draw:frame draw:name=\"Linked\" text:anchor-type=\"as-char\" svg:width=\"8cm\" svg:height=\"8cm\"><draw:image xlink:href=\"%1\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/></draw:frame></text:p></office:text></office:body>\n"
        "</office:document>\n")
        .arg(href.toHtmlEscaped())
        .toUtf8();
}

// A listening socket on this machine that nobody should connect to.
class Listener {
public:
    Listener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), size) != 0 || ::listen(m_fd, 8) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &size) != 0)
            qFatal("cannot listen on the loopback interface");
        m_port = ntohs(a.sin_port);
    }
    ~Listener() { ::close(m_fd); }
    int port() const { return m_port; }
    // Someone connected since it began listening.
    bool connected() const
    {
        const int client = ::accept(m_fd, nullptr, nullptr);
        if (client >= 0)
            ::close(client);
        return client >= 0;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

// The rows of a test of links: both ways of drawing pages, with and without --follow-links.
inline void AddRenderAndFollowRows()
{
    QTest::addColumn<QString>("render");
    QTest::addColumn<bool>("follow");
    for (const char *render : {"print", "tiles"})
        for (const bool follow : {false, true})
            QTest::newRow(qPrintable(QStringLiteral("%1%2").arg(QLatin1String(render), follow ? QStringLiteral(" --follow-links") : QString())))
                << QString::fromLatin1(render) << follow;
}

// The kernel can confine a worker's files (Landlock); without it only LibreOffice's own link
// settings hold, and the tests of what a document can reach are skipped.
inline bool KernelConfinesFiles()
{
    constexpr unsigned kVersion = 1; // LANDLOCK_CREATE_RULESET_VERSION
    return ::syscall(SYS_landlock_create_ruleset, nullptr, 0, kVersion) > 0;
}

// Every open of a file in a folder, by any process, from now on (inotify): a file that was read
// was opened first.
class OpenWatch {
public:
    explicit OpenWatch(const QString &folder)
    {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd < 0 || ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS) < 0)
            qFatal("cannot watch %s", qPrintable(folder));
    }
    ~OpenWatch() { ::close(m_fd); }
    bool opened() const
    {
        char events[4096];
        return ::read(m_fd, events, sizeof events) > 0;
    }

private:
    int m_fd = -1;
};

} // namespace folivane::testing
