// Failure reports quote a procedure's step number ("at line 206"): within one procedure every
// number must name one place in the code. The sources are scanned for procedures (a Procedure
// object, from its declaration to the end of its block), the helpers that take one
// (Procedure &), and their numbered steps; a helper's steps count in every procedure that calls it.
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

namespace {

// The code without comments and without the contents of string and character literals, at the
// same offsets, so that braces and calls inside them are not taken for code.
QString Code(const QString &source)
{
    QString code = source;
    enum { Plain, Line, Block, String, Char } state = Plain;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        const QChar next = i + 1 < code.size() ? code[i + 1] : QChar();
        switch (state) {
        case Plain:
            if (c == u'/' && next == u'/')
                state = Line;
            else if (c == u'/' && next == u'*')
                state = Block;
            else if (c == u'"')
                state = String;
            else if (c == u'\'' && !(i > 0 && code[i - 1].isDigit())) // not a digit separator
                state = Char;
            continue;
        case Line:
            if (c == u'\n')
                state = Plain;
            else
                code[i] = u' ';
            continue;
        case Block:
            if (c == u'*' && next == u'/') {
                code[i] = code[i + 1] = u' ';
                ++i;
                state = Plain;
            } else if (c != u'\n') {
                code[i] = u' ';
            }
            continue;
        case String:
        case Char:
            if (c == u'\\') {
                code[i] = u' ';
                if (i + 1 < code.size())
                    code[++i] = u' ';
            } else if (c == (state == String ? u'"' : u'\'')) {
                state = Plain;
            } else {
                code[i] = u' ';
            }
            continue;
        }
    }
    return code;
}

// The offset of the brace that closes the block open at `from`.
qsizetype BlockEnd(const QString &code, qsizetype from)
{
    int depth = 0;
    for (qsizetype i = from; i < code.size(); ++i) {
        if (code[i] == u'{')
            ++depth;
        else if (code[i] == u'}' && depth-- == 0)
            return i;
    }
    return code.size();
}

struct Step {
    int number;
    QString place; // file:line
};

struct Scope {
    QString name; // the procedure's variable, or the helper's name
    QString file;
    QString text; // the scope's code
    QList<Step> steps;
};

QList<Step> Steps(const QString &file, const QString &code, qsizetype begin, qsizetype end)
{
    static const QRegularExpression call(QStringLiteral(R"(\b(?:step|test|stepOr)\s*\(\s*(\d+)\s*,)"));
    QList<Step> steps;
    for (auto it = call.globalMatch(code.mid(begin, end - begin)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype at = begin + m.capturedStart();
        steps.append({m.captured(1).toInt(), file + u':' + QString::number(code.left(at).count(u'\n') + 1)});
    }
    return steps;
}

struct Scan {
    QList<Scope> procedures;
    QList<Scope> helpers;
};

void ScanFile(const QString &file, const QString &source, Scan &scan)
{
    const QString code = Code(source);
    static const QRegularExpression procedure(QStringLiteral(R"(\bProcedure\s+(\w+)\s*[({])"));
    for (auto it = procedure.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype end = BlockEnd(code, m.capturedEnd());
        scan.procedures.append({m.captured(1), file, code.mid(m.capturedStart(), end - m.capturedStart()),
                                Steps(file, code, m.capturedStart(), end)});
    }
    // A function definition with a Procedure & parameter: its body follows its parameter list.
    static const QRegularExpression helper(QStringLiteral(R"((\w+)\s*\([^(){};]*\bProcedure\s*&)"));
    for (auto it = helper.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype close = code.indexOf(u')', m.capturedEnd());
        const qsizetype brace = code.indexOf(u'{', close);
        const qsizetype semicolon = code.indexOf(u';', close);
        if (close < 0 || brace < 0 || (semicolon >= 0 && semicolon < brace))
            continue; // a declaration
        const qsizetype end = BlockEnd(code, brace + 1);
        scan.helpers.append({m.captured(1), file, QString(), Steps(file, code, brace, end)});
    }
}

// "NUMBER at PLACE and PLACE" for every number that names more than one place in a procedure.
QStringList Repeats(const Scan &scan)
{
    QStringList repeats;
    for (const Scope &procedure : scan.procedures) {
        QList<Step> steps = procedure.steps;
        for (const Scope &helper : scan.helpers)
            if (procedure.text.contains(QRegularExpression(QStringLiteral(R"(\b%1\s*\()").arg(helper.name))))
                steps += helper.steps;
        QMap<int, QStringList> places;
        for (const Step &step : steps)
            if (!places[step.number].contains(step.place))
                places[step.number].append(step.place);
        for (auto it = places.cbegin(); it != places.cend(); ++it)
            if (it->size() > 1)
                repeats << QStringLiteral("step %1 of the procedure %2 in %3 at %4")
                               .arg(it.key()).arg(procedure.name, procedure.file, it->join(QStringLiteral(" and ")));
    }
    return repeats;
}

} // namespace

class TestStepNumbers : public QObject {
    Q_OBJECT
private slots:
    // The scan itself, on small sources of its own.
    void scanFindsRepeats_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("repeats");
        QTest::newRow("unique") << "void f() { Procedure proc(p, t); proc.step(100, [] {}); if (proc.test(102, [] { return true; })) proc.step(104, [] {}); }" << 0;
        QTest::newRow("repeated") << "void f() { Procedure proc(p, t); proc.step(100, [] {});\n proc.step(100, [] {}); }" << 1;
        QTest::newRow("one place in a loop") << "void f() { Procedure proc(p, t); for (;;) { proc.step(100, [] {}); } }" << 0;
        QTest::newRow("two procedures") << "void f() { Procedure proc(p, t); proc.step(100, [] {}); }\nvoid g() { Procedure proc(p, u); proc.step(100, [] {}); }" << 0;
        QTest::newRow("stepOr and test") << "void f() { Procedure proc(p, t); proc.stepOr(7, a, b);\n if (proc.test(7, c)) {} }" << 1;
        QTest::newRow("in a comment or text") << "void f() { Procedure proc(p, t); proc.step(5, [] {});\n // proc.step(5, x)\n s = \"step(5, y)\"; }" << 0;
        QTest::newRow("in a helper it calls") << "void h(int a, Procedure &proc) { proc.step(9, [] {}); }\nvoid f() { Procedure proc(p, t); proc.step(9, [] {});\n h(1, proc); }" << 1;
        QTest::newRow("a helper it does not call") << "void h(Procedure &proc) { proc.step(9, [] {}); }\nvoid f() { Procedure proc(p, t); proc.step(9, [] {}); }" << 0;
        QTest::newRow("a helper declared only") << "void h(Procedure &proc);\nvoid f() { Procedure proc(p, t); proc.step(9, [] {});\n h(proc); }" << 0;
        QTest::newRow("through a local alias") << "void f() { Procedure proc(p, t); auto step = [&](int n, F f) { proc.step(n, f); };\n step(3, a);\n step(3, b); }" << 1;
    }
    void scanFindsRepeats()
    {
        QFETCH(QString, source);
        QFETCH(int, repeats);
        Scan scan;
        ScanFile(QStringLiteral("sample.cpp"), source, scan);
        QCOMPARE(Repeats(scan).size(), repeats);
    }

    void everyStepNumberIsOnePlace()
    {
        Scan scan;
        for (const char *folder : {"app", "cli", "common", "engine_client", "png", "word", "run", "filelist"}) {
            QDirIterator it(QStringLiteral(FOLIVANE_SOURCE_DIR "/") + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                            QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile f(path);
                QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
                ScanFile(path.mid(int(sizeof(FOLIVANE_SOURCE_DIR))), QString::fromUtf8(f.readAll()), scan);
            }
        }
        // The scan sees the procedures it is meant to check.
        QVERIFY2(scan.procedures.size() >= 10, qPrintable(QString::number(scan.procedures.size())));
        QVERIFY(!scan.helpers.isEmpty());
        const QStringList repeats = Repeats(scan);
        QVERIFY2(repeats.isEmpty(), qPrintable(repeats.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestStepNumbers)
#include "test_step_numbers.moc"
