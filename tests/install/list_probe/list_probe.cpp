// A Qt plugin that a test loads into the installed, unchanged window program (through
// QT_PLUGIN_PATH and QT_QPA_GENERIC_PLUGINS). Once the main window is shown it prints the
// file list's entries, one per line, to the file named by $FOLIVANE_LIST_PROBE_OUT and ends the
// program.

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QGenericPlugin>
#include <QTimer>
#include <QWidget>

namespace {

class ListWatcher : public QObject {
public:
    explicit ListWatcher(QObject *parent = nullptr) : QObject(parent)
    {
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, timer] {
            if (report())
                timer->stop();
        });
        timer->start(50);
    }

private:
    bool report()
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() != u"Form1" || !top->isVisible())
                continue;
            auto *list = top->findChild<QAbstractItemView *>(QStringLiteral("ListView1"));
            if (!list)
                return false;
            QFile out(QString::fromLocal8Bit(qgetenv("FOLIVANE_LIST_PROBE_OUT")));
            if (out.open(QIODevice::WriteOnly)) {
                for (int row = 0; row < list->model()->rowCount(); ++row)
                    out.write(list->model()->index(row, 0).data().toString().toUtf8() + '\n');
            }
            out.close();
            QCoreApplication::exit(0);
            return true;
        }
        return false;
    }
};

} // namespace

class ListProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "list_probe.json")
public:
    QObject *create(const QString &, const QString &) override { return new ListWatcher(); }
};

#include "list_probe.moc"
