// Compares two folders of page images made from the same documents, for a change that may move
// pixels or the form of the files: every PNG of BEFORE must be in AFTER with the same decoded
// pixels (8-bit RGB, whatever form each file has), and every file of AFTER must read without an
// error or warning from libpng (chunk CRCs, the zlib checksum) and, with --dpi, carry a pHYs
// chunk of that resolution. Prints the files' forms, the total sizes and their ratio, and each
// difference; exits with 1 when anything differs or fails to read, 2 for bad usage.
//
//   png_compare [--dpi N] BEFORE_DIR AFTER_DIR

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Decoded {
    QString problem;
    int colourType = -1;
    long perMetreX = 0, perMetreY = 0;
    bool srgb = false;
    QByteArray rgb; // rows of 8-bit RGB
    int width = 0, height = 0;
};

void OnError(png_structp png, png_const_charp message)
{
    *static_cast<QString *>(png_get_error_ptr(png)) = QString::fromLatin1(message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp png, png_const_charp message)
{
    auto *problem = static_cast<QString *>(png_get_error_ptr(png));
    if (problem->isEmpty())
        *problem = QStringLiteral("warning: ") + QString::fromLatin1(message);
}

Decoded Decode(const QString &path)
{
    Decoded d;
    FILE *in = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!in) {
        d.problem = QStringLiteral("cannot open");
        return d;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d.problem, OnError, OnWarning);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(in);
        d.rgb.clear();
        return d;
    }
    png_init_io(png, in);
    png_read_info(png, info);
    d.width = int(png_get_image_width(png, info));
    d.height = int(png_get_image_height(png, info));
    d.colourType = png_get_color_type(png, info);
    png_uint_32 x = 0, y = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &x, &y, &unit) && unit == PNG_RESOLUTION_METER) {
        d.perMetreX = long(x);
        d.perMetreY = long(y);
    }
    int intent = 0;
    d.srgb = png_get_sRGB(png, info, &intent) != 0;
    // Every form the images may take, read as 8-bit RGB.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    d.rgb.resize(qsizetype(d.width) * d.height * 3);
    std::vector<png_bytep> rows(std::size_t(d.height));
    for (int r = 0; r < d.height; ++r)
        rows[std::size_t(r)] = reinterpret_cast<png_bytep>(d.rgb.data()) + qsizetype(r) * d.width * 3;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(in);
    return d;
}

QMap<QString, qint64> Pngs(const QString &dir)
{
    QMap<QString, qint64> out;
    const QDir top(dir);
    QDirIterator it(top.absolutePath(), {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        out.insert(top.relativeFilePath(it.fileInfo().absoluteFilePath()), it.fileInfo().size());
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int dpi = 0;
    if (args.size() >= 2 && args[0] == QLatin1String("--dpi")) {
        dpi = args[1].toInt();
        args = args.mid(2);
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: png_compare [--dpi N] BEFORE_DIR AFTER_DIR\n");
        return 2;
    }
    const QMap<QString, qint64> before = Pngs(args[0]);
    const QMap<QString, qint64> after = Pngs(args[1]);
    const long wantedPerMetre = dpi > 0 ? std::lround(dpi / 0.0254) : 0;
    int failures = 0, gray = 0, rgb = 0, other = 0, srgb = 0;
    qint64 beforeBytes = 0, afterBytes = 0;
    const auto fail = [&](const QString &name, const QString &what) {
        std::printf("%s: %s\n", qPrintable(name), qPrintable(what));
        ++failures;
    };
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!after.contains(it.key()))
            fail(it.key(), QStringLiteral("missing after"));
    for (auto it = after.begin(); it != after.end(); ++it) {
        const Decoded now = Decode(args[1] + u'/' + it.key());
        afterBytes += it.value();
        if (!now.problem.isEmpty()) {
            fail(it.key(), QStringLiteral("does not read: ") + now.problem);
            continue;
        }
        (now.colourType == PNG_COLOR_TYPE_GRAY ? gray : now.colourType == PNG_COLOR_TYPE_RGB ? rgb : other)++;
        srgb += now.srgb;
        if (dpi > 0 && (now.perMetreX != wantedPerMetre || now.perMetreY != wantedPerMetre))
            fail(it.key(), QStringLiteral("pHYs %1 x %2 per metre, not %3").arg(now.perMetreX).arg(now.perMetreY).arg(wantedPerMetre));
        if (!before.contains(it.key())) {
            fail(it.key(), QStringLiteral("new after"));
            continue;
        }
        beforeBytes += before.value(it.key());
        const Decoded then = Decode(args[0] + u'/' + it.key());
        if (!then.problem.isEmpty())
            fail(it.key(), QStringLiteral("before does not read: ") + then.problem);
        else if (then.width != now.width || then.height != now.height || then.rgb != now.rgb)
            fail(it.key(), QStringLiteral("decoded pixels differ"));
    }
    std::printf("files: %lld before, %lld after (gray %d, RGB %d, other %d; sRGB chunk in %d)\n",
                static_cast<long long>(before.size()), static_cast<long long>(after.size()), gray, rgb, other, srgb);
    std::printf("bytes: %lld before, %lld after, ratio %.3f\n", static_cast<long long>(beforeBytes),
                static_cast<long long>(afterBytes), beforeBytes > 0 ? double(afterBytes) / double(beforeBytes) : 0.0);
    std::printf("%s\n", failures == 0 ? "check: every file reads and decodes to the same pixels"
                                      : qPrintable(QStringLiteral("check FAILED: %1 problem(s)").arg(failures)));
    return failures == 0 ? 0 : 1;
}
