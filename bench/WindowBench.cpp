// Start to the first complete list of 1,000 entries from the fake seam, then
// what the window costs while it waits for the next pass. With --real it
// reads the kernel's table instead (bench/run.sh fills it in a test
// namespace whose name server never answers) and reports when every row is
// listed after the window shows. Last, the filter over 10,000 rows: the
// slowest keystroke of an address typed into it, and the clearing.
#include "bench/BenchSupport.h"
#include "platform/linux/LinuxNetworkServices.h"
#include "tests/platform/FakeNetworkServices.h"
#include "ui/CArpListCtrl.h"
#include "ui/CMonitorDlg.h"
#include "ui/ITrayIcon.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/resource.h>
#include <time.h>

namespace {

double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

class NoTray : public ITrayIcon
{
public:
    using ITrayIcon::ITrayIcon;
    bool IsAvailable() const override { return false; }
    bool Add(const QIcon&, const QString&) override { return false; }
    void Remove() override {}
    bool IsShown() const override { return false; }
    void ShowMessage(const QIcon&, const QString&, const QString&) override {}
};

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const bool real = argc > 1 && std::string(argv[1]) == "--real";
    // --real N: the rows the table holds, to be listed whole.
    const int expected = real && argc > 2 ? std::atoi(argv[2]) : 1000;
    QApplication app(argc, argv);
    MonitorServices services;
    if (real) {
        services.net = std::make_shared<LinuxNetworkServices>();
    } else {
        auto net = std::make_shared<FakeNetworkServices>();
        for (int i = 0; i < 1000; ++i)
            net->rows.push_back(
                FakeNetworkServices::Row("10.0.0.1", {static_cast<std::uint8_t>(i), 0x1B, 0x21, 1, 2, 3}, 3));
        services.net = net;
    }
    services.makeTray = [](QObject* parent) { return new NoTray(parent); };
    services.watchNeighbours = real;
    CMonitorDlg dialog(services);
    QSignalSpy pass(dialog.m_list, &CArpListCtrl::PassApplied);
    dialog.show();
    if (real) {
        QElapsedTimer shown;
        shown.start();
        if (!QTest::qWaitFor([&] { return dialog.m_list->rowCount() >= expected; }, 120000))
            return 1;
        std::printf("window shown to all %d rows listed: %lld ms, resident %ld KiB\n",
                    dialog.m_list->rowCount(), static_cast<long long>(shown.elapsed()),
                    qv::bench::ResidentKiB());
    } else {
        if (!QTest::qWaitFor([&] { return pass.count() > 0; }, 60000))
            return 1;
        std::printf("start to first complete list of %d entries: %lld ms\n", dialog.m_list->rowCount(),
                    static_cast<long long>(sinceStart.elapsed()));

        // The names the pass asked for, and the pool threads' ending, come first.
        QEventLoop settle;
        QTimer::singleShot(3000, Qt::PreciseTimer, &settle, &QEventLoop::quit);
        settle.exec();
        const double cpuBefore = ProcessSeconds();
        QElapsedTimer idle;
        idle.start();
        // A plain event loop: QTest::qWait would wake every 10 ms and be measured itself.
        QEventLoop loop;
        QTimer::singleShot(5000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
        const double cpu = ProcessSeconds() - cpuBefore;
        std::printf("idle between passes: %.1f ms CPU over %lld ms (%.3f %%), resident %ld KiB\n",
                    cpu * 1000.0, static_cast<long long>(idle.elapsed()),
                    100.0 * cpu * 1000.0 / static_cast<double>(idle.elapsed()), qv::bench::ResidentKiB());
    }
    CArpListCtrl& list = *dialog.m_list;
    QList<QStringList> rows;
    for (int i = 0; i < 10000; ++i)
        rows.push_back({QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg(i / 256 % 256).arg(i % 256),
                        QStringLiteral("host-%1.example").arg(i),
                        QStringLiteral("00:1B:21:00:%1:%2")
                            .arg(i / 256, 2, 16, QLatin1Char('0'))
                            .arg(i % 256, 2, 16, QLatin1Char('0')),
                        QStringLiteral("Intel Corporate"), QStringLiteral("Dynamic")});
    if (!real)
        list.ReplaceRows(rows);
    QCoreApplication::processEvents();
    const int total = list.RowCount();
    double slowest = 0;
    QString typed;
    for (QChar key : QStringLiteral("10.0.3")) {
        typed += key;
        QElapsedTimer keystroke;
        keystroke.start();
        dialog.m_editFilter->setText(typed);
        QCoreApplication::processEvents(); // the repaint is part of the keystroke
        slowest = std::max(slowest, keystroke.nsecsElapsed() / 1e6);
    }
    const int shown = list.RowCount();
    QElapsedTimer clearing;
    clearing.start();
    dialog.m_editFilter->clear();
    QCoreApplication::processEvents();
    std::printf("filter over %d rows: slowest keystroke %.1f ms (\"%s\" shows %d), clearing %.1f ms\n", total,
                slowest, qPrintable(typed), shown, clearing.nsecsElapsed() / 1e6);
    return 0;
}
