/*
 * Runs the main monitor window. It fills in any missing services, builds the controls, and starts
 * a periodic refresh worker that feeds the list through a CListSink. When asked, it also starts a
 * neighbour watcher whose events mark rows and raise tray messages. A manual request built from
 * the source and target fields goes through CManualQuery, and the answer fills the MAC and vendor
 * fields. A sweep runs in CWindowScan and hands its status texts back through a locked queue. On
 * closing, the sweep stops before the worker, and the sink is detached before the worker is
 * stopped, so nothing reaches the list while it goes away.
 */
#include "ui/CMonitorDlg.h"

#include "arp/ArpFailureText.h"
#include "arp/ChangeNotice.h"
#include "arp/ArpRowFormatter.h"
#include "arp/CNeighbourWatcher.h"
#include "controls/CBannerStatic.h"
#include "controls/CColorIPAddressCtrl.h"
#include "controls/CLinkStatic.h"
#include "controls/LinkAddresses.h"
#include "controls/UrlOpener.h"
#include "platform/AddressText.h"
#include "ui/CAboutDlg.h"
#include "ui/CUiTranslations.h"
#include "arp/CWindowScan.h"
#include "ui/CArpListCtrl.h"
#include "ui/CListSink.h"
#include "ui/CWatchThread.h"
#include "ui/CManualQuery.h"
#include "ui/CTrayHandler.h"
#include "ui/CQtTrayIcon.h"
#include "ui/DialogUnits.h"
#include "ui/Prompts.h"
#include "ui/Resources.h"
#include "oui/OuiKey.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <arpa/inet.h>

namespace {

// A reverse lookup under way may finish first; closing never waits longer.
constexpr std::chrono::milliseconds kWorkerStopBound{500};

} // namespace

CMonitorDlg::CMonitorDlg(MonitorServices services, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_services(std::move(services))
{
    // Any service that was not supplied gets a default here, so the rest of the window calls them
    // without null checks.
    if (!m_services.net)
        m_services.net = qv::MakeNetworkServices();
    if (!m_services.makeTray)
        m_services.makeTray = [](QObject* owner) { return new CQtTrayIcon(owner); };
    if (!m_services.exitProcess)
        m_services.exitProcess = [](int status) {
            // Let the icon's removal reach the display before the process goes.
            QCoreApplication::processEvents();
            // _Exit ends the process at once, without running destructors or atexit handlers.
            std::_Exit(status);
        };
    qv::InitResources();
    m_pNet = m_services.net;
    m_pQuery = new CManualQuery(m_pNet, this);
    m_pScan = std::make_unique<CWindowScan>(m_pNet, CUiTranslations::Translate);
    connect(m_pQuery, &CManualQuery::Answered, this, &CMonitorDlg::OnArpAnswer);
    m_xmlReader = std::make_shared<CVendorDatabase>();
    m_hIcon.addFile(QStringLiteral(":/quorvane/icon16.png"));
    m_hIcon.addFile(QStringLiteral(":/quorvane/icon.png"));
    m_hIcon.addFile(QStringLiteral(":/quorvane/icon128.png"));

    // The tray icon comes from the service, owned by this window, and is created before the
    // handler that drives it.
    m_pTray = m_services.makeTray(this);
    m_pTrayHandler = new CTrayHandler(this, m_pTray, m_hIcon);
    connect(m_pTrayHandler, &CTrayHandler::Command, this, &CMonitorDlg::OnTrayCommand);
    connect(m_pTray, &ITrayIcon::LeftButtonUp, this, &CMonitorDlg::OnTrayLeftButtonUp);
    connect(m_pTray, &ITrayIcon::RightButtonUp, this, &CMonitorDlg::OnTrayRightButtonUp);
    connect(m_pTray, &ITrayIcon::MessageClicked, this, &CMonitorDlg::ShowWindowFromTray);

    // The controls must exist before OnInitDialog, which fills them in and starts the worker
    // against the list.
    CreateControls();
    OnInitDialog();
}

CMonitorDlg::~CMonitorDlg()
{
    m_pScan->Stop(); // its hooks use the worker
    StopWatcher();
    // The worker must be off the list and the reader before they go.
    StopArpWorker();
}

void CMonitorDlg::CreateControls()
{
    setWindowTitle(QStringLiteral("Quorvane"));
    CMonitorControls::CreateControls(*this);
    connect(m_btnSendArp, &QPushButton::clicked, this, &CMonitorDlg::OnSendArp);
    connect(m_btnDownload, &QPushButton::clicked, this, &CMonitorDlg::OnDownloadNow);
    m_editFilter->installEventFilter(this);
    // Every filter edit goes straight to the list, which reports back through FilterApplied with
    // the shown and total counts.
    connect(m_editFilter, &QLineEdit::textChanged, m_list, &CArpListCtrl::SetFilter);
    connect(m_list, &CArpListCtrl::FilterApplied, this, [this](int shown, int total) {
        if (!m_strScanText.isEmpty())
            return; // the sweep's text stands there until the filter changes
        m_labelFilterCount->setText(tr("Showing %1 of %2 rows").arg(shown).arg(total));
        // The count shows only while a filter is set. For example, with an empty filter the text
        // "Showing 12 of 12 rows" is set but stays hidden.
        m_labelFilterCount->setVisible(!m_list->Filter().isEmpty());
    });
    // Clearing the stored sweep text on any filter edit is what lets FilterApplied write the row
    // count again.
    connect(m_editFilter, &QLineEdit::textChanged, this, [this] { m_strScanText.clear(); });
    connect(m_list, &CArpListCtrl::ScanRequested, this, &CMonitorDlg::ToggleScan);
    // A change in marks shows or hides the legend and then lays the controls out again, because
    // the count's width depends on the legend.
    connect(m_list, &CArpListCtrl::MarksChanged, m_labelLegend, &QLabel::setVisible);
    connect(m_list, &CArpListCtrl::MarksChanged, this, [this] { LayOutControls(*this); });
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        m_editFilter->setFocus(Qt::ShortcutFocusReason);
        m_editFilter->selectAll();
    });
}

void CMonitorDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Every resize lays the controls out again from the new size.
    LayOutControls(*this);
}

bool CMonitorDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Esc in the filter clears it; it never closes the window from there.
    if (watched == m_editFilter && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_editFilter->clear();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CMonitorDlg::OnInitDialog()
{
    setWindowIcon(m_hIcon);
    // Column widths scale with the font's dialog units.
    m_list->SetUpColumns(DialogUnits(font()).WidthScale());
    m_linkProductName->SetAddress(QString::fromLatin1(qv::links::kProductPageAddress));
    m_linkProductText->SetAddress(QString::fromLatin1(qv::links::kProductPageAddress));
    // ntohl turns InetAddr's result into host order before it reaches the address control.
    m_ipSource->SetAddress(ntohl(qv::InetAddr(GetLocalAddress().toStdString())));
    // The gateway is the first address worth asking; without one, the template's.
    const std::string gateway = m_pNet->GetGatewayAddress();
    const std::uint32_t target = gateway.empty() ? qv::INADDR_NONE_VALUE : qv::InetAddr(gateway);
    // A gateway that is missing, or whose text does not parse as an address, falls back to a fixed
    // default target.
    m_ipTarget->SetAddress(target != qv::INADDR_NONE_VALUE ? ntohl(target) : 0xC0A80001u);
    LoadVendorDatabase();
    // The vendor data is loaded before the worker starts, and the worker shares the same reader.
    StartArpWorker();
    if (m_services.watchNeighbours)
        StartWatcher();
    m_list->setFocus();
}

bool CMonitorDlg::LoadVendorDatabase()
{
    return m_xmlReader->LoadVendorDatabase();
}

bool CMonitorDlg::LookupVendor(std::string& vendor, std::string key)
{
    return m_xmlReader->LookupVendor(vendor, std::move(key));
}

QString CMonitorDlg::GetLocalAddress()
{
    return QString::fromStdString(m_pNet->GetLocalAddress());
}

void CMonitorDlg::StartArpWorker()
{
    // The sink must be attached before the worker starts; Post drops every change while the sink
    // has no receiver.
    m_pSink = std::make_shared<CListSink>(m_list);
    m_pSink->Attach();
    // The pass-finished hook holds only a weak reference, so a pass that ends after the sink is
    // gone does nothing.
    std::weak_ptr<CListSink> sink = m_pSink;
    CArpRefresher::Services services{m_pNet, m_xmlReader, m_pSink,
                                     [sink](int result) {
                                         if (auto live = sink.lock())
                                             live->PassFinished(result);
                                     },
                                     nullptr};
    m_pWorkerThread = std::make_unique<CArpRefresher>(std::move(services), m_services.period);
    m_pWorkerThread->Start();
}

void CMonitorDlg::StopArpWorker()
{
    // Detaching first makes any pass still running post into a sink that drops its changes, so the
    // list is not touched while the worker stops within kWorkerStopBound.
    if (m_pSink)
        m_pSink->Detach();
    if (m_pWorkerThread)
        m_pWorkerThread->Stop(kWorkerStopBound);
}

void CMonitorDlg::StartWatcher()
{
    // The Changed signal is connected before Start.
    m_pWatch = new CWatchThread(*m_pNet, this);
    connect(m_pWatch, &CWatchThread::Changed, this, &CMonitorDlg::OnNeighbourEvent);
    m_pWatch->Start();
}

void CMonitorDlg::StopWatcher()
{
    if (m_pWatch)
        m_pWatch->Stop();
}

void CMonitorDlg::OnNeighbourEvent(const CChangeTracker::Event& event)
{
    // Each mark tints a row found by its address and sets the row's tip. A notice with an empty
    // title marks rows without showing a tray message.
    const qv::ChangeNotice notice = qv::DescribeChange(event, *m_xmlReader, CUiTranslations::Translate);
    for (const auto& mark : notice.marks)
        m_list->MarkChanged(QString::fromStdString(mark.ip), mark.gateway, QString::fromStdString(mark.tip));
    if (!notice.title.empty())
        m_pTray->ShowMessage(m_hIcon, QString::fromStdString(notice.title),
                             QString::fromStdString(notice.text));
}

bool CMonitorDlg::Scanning() const
{
    // m_pScan is checked first, so a null scanner counts as not scanning.
    return m_pScan && m_pScan->Running();
}

void CMonitorDlg::ToggleScan()
{
    CWindowScan::Hooks hooks;
    // Each station the kernel is resolving shows at the next pass, which comes at once.
    hooks.answered = [this] { m_pWorkerThread->RefreshSoon(); };
    // From the sweep's thread to the window's, by name: a functor crossing
    // threads looks like a race to TSan. The sweep ends before the window goes.
    hooks.show = [this](std::string text, bool ended) {
        {
            // Only the text goes into m_scanTexts under the lock; the queued call by name is just
            // a wake-up, the same pattern the list sink uses.
            std::lock_guard<std::mutex> guard(m_scanLock);
            m_scanTexts.emplace_back(std::move(text), ended);
        }
        QMetaObject::invokeMethod(this, "TakeScanTexts", Qt::QueuedConnection);
    };
    // An empty result leaves the list and the tray as they are. Only a non-empty result marks both
    // as scanning and shows the text.
    const std::string start = m_pScan->Toggle(std::move(hooks));
    if (start.empty())
        return;
    m_list->SetScanning(true);
    m_pTrayHandler->SetScanning(true);
    ShowScanText(QString::fromStdString(start));
}

void CMonitorDlg::TakeScanTexts()
{
    std::deque<std::pair<std::string, bool>> texts;
    {
        std::lock_guard<std::mutex> guard(m_scanLock);
        // The swap takes every queued text at once, so when several wake-ups were queued, the
        // later ones find the queue empty.
        texts.swap(m_scanTexts);
    }
    for (const auto& [text, ended] : texts) {
        ShowScanText(QString::fromStdString(text));
        // Texts are shown in queued order. Only an ending text turns scanning off and asks the
        // worker for a pass at once, so the sweep's results show up.
        if (!ended)
            continue;
        m_list->SetScanning(false);
        m_pTrayHandler->SetScanning(false);
        m_pWorkerThread->RefreshSoon();
    }
}

void CMonitorDlg::ShowScanText(const QString& text)
{
    // The text is stored so that FilterApplied leaves the count label alone while a sweep's text
    // is in it.
    m_strScanText = text;
    m_labelFilterCount->setText(text);
    m_labelFilterCount->setVisible(true);
}

void CMonitorDlg::done(int result)
{
    // Only an accepted close copies the fields back. The sweep, the worker and the watcher are
    // then stopped, and the tray icon removed, before the dialog closes.
    if (result == QDialog::Accepted)
        UpdateData(true);
    m_pScan->Stop();
    StopArpWorker();
    StopWatcher();
    if (m_pTray)
        m_pTray->Remove();
    QDialog::done(result);
}

// With true, the two edits are read into the strings; with false, the strings are written back
// into the edits.
void CMonitorDlg::UpdateData(bool saveAndValidate)
{
    if (saveAndValidate) {
        m_strReturnedMac = m_editReturnedMac->text();
        m_strAdapterVendor = m_editAdapterVendor->text();
    } else {
        m_editReturnedMac->setText(m_strReturnedMac);
        m_editAdapterVendor->setText(m_strAdapterVendor);
    }
}

void CMonitorDlg::OnSendArp()
{
    // Only one request runs at a time. A press while one runs is ignored, and the button stays
    // disabled until OnArpAnswer enables it again.
    if (m_pQuery->IsRunning())
        return;
    UpdateData(true);
    const std::uint32_t source = qv::InetAddr(m_ipSource->GetAddressText());
    const std::uint32_t target = qv::InetAddr(m_ipTarget->GetAddressText());
    m_btnSendArp->setEnabled(false);
    // The last target's answer would pass for this one's while it runs.
    m_strReturnedMac.clear();
    m_strAdapterVendor.clear();
    m_editReturnedMac->setPlaceholderText(QString());
    UpdateData(false);
    // OnArpAnswer undoes the busy cursor and the disabled button.
    setCursor(Qt::BusyCursor);
    m_pQuery->Start(source, target);
}

bool CMonitorDlg::IsQueryRunning() const
{
    return m_pQuery->IsRunning();
}

void CMonitorDlg::OnArpAnswer(std::uint32_t result, const std::array<std::uint8_t, 6>& mac)
{
    m_btnSendArp->setEnabled(true);
    unsetCursor();
    // On success, the MAC is formatted and its vendor looked up from the shared reader. On
    // failure, both fields are emptied and the failure text appears as the MAC field's
    // placeholder.
    if (result == NO_ERROR_CODE) {
        m_strReturnedMac = QString::fromStdString(qv::MakeMacText(mac.data()));
        m_strAdapterVendor = QString::fromStdString(qv::VendorText(mac.data(), *m_xmlReader));
        m_editReturnedMac->setPlaceholderText(QString());
    } else {
        // An old answer left in place would pass for this target's.
        m_strReturnedMac.clear();
        m_strAdapterVendor.clear();
        m_editReturnedMac->setPlaceholderText(
            QString::fromStdString(qv::ArpFailureText(result, CUiTranslations::Translate)));
    }
    UpdateData(false);
    emit ArpAnswered(result);
}

void CMonitorDlg::OnDownloadNow()
{
    qv::OpenUrl(QUrl(QString::fromLatin1(qv::links::kProductPageAddress)));
}

void CMonitorDlg::keyPressEvent(QKeyEvent* event)
{
    // Only bare Enter, keypad Enter and F1 are handled here; a key with any other modifier goes on
    // to QDialog.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter that finishes an address sends the request: a monitor
            // must not end on it.
            if (m_ipTarget->isAncestorOf(focusWidget()) || m_ipSource->isAncestorOf(focusWidget())) {
                OnSendArp();
                return;
            }
            // Enter confirms a filter: on to the list it chose.
            if (focusWidget() == m_editFilter) {
                m_list->setFocus();
                return;
            }
            // Enter on a row makes its address the request's target.
            if (m_list->isAncestorOf(focusWidget()) || focusWidget() == m_list) {
                // The first column's text is read as an address. With no current row, or text that
                // does not parse, the target stays unchanged.
                const int row = m_list->currentRow();
                const std::uint32_t ip = row >= 0 ? qv::InetAddr(m_list->GetItemText(row, 0).toStdString())
                                                  : qv::INADDR_NONE_VALUE;
                if (ip != qv::INADDR_NONE_VALUE)
                    m_ipTarget->SetAddress(ntohl(ip));
                return;
            }
            // Enter on a focused push button presses it; elsewhere it is OK.
            if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled()) {
                button->click();
                return;
            }
            // Enter that none of the cases above handled accepts the dialog.
            accept();
            return;
        case Qt::Key_F1:
            ShowAboutBox();
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}

void CMonitorDlg::changeEvent(QEvent* event)
{
    // The base handler runs first, so windowState already reflects the change. The move to the
    // tray is deferred by a zero timer until this event is done, and happens only when the window
    // is not already in the tray.
    QDialog::changeEvent(event);
    // X11 says nothing before a minimise: act on the change to minimised.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) && !IsInTray())
        QTimer::singleShot(0, this, &CMonitorDlg::OnMinimize);
}

void CMonitorDlg::OnMinimize()
{
    m_pTrayHandler->Minimise();
}

void CMonitorDlg::ShowWindowFromTray()
{
    m_pTrayHandler->ShowWindow();
}

void CMonitorDlg::OnTrayLeftButtonUp()
{
    m_pTrayHandler->Restore();
}

void CMonitorDlg::OnTrayRightButtonUp(const QPoint& globalPos)
{
    m_pTrayHandler->PopupMenu(globalPos);
}

bool CMonitorDlg::IsInTray() const
{
    return m_pTrayHandler->IsInTray();
}

QMenu* CMonitorDlg::TrayMenu() const
{
    return m_pTrayHandler->Menu();
}

void CMonitorDlg::OnTrayCommand(int id)
{
    // Ids not listed here are ignored.
    if (id == ID_TRAY_SHOW) {
        ShowWindowFromTray();
    } else if (id == ID_TRAY_ABOUT) {
        ShowAboutBox();
    } else if (id == ID_TRAY_SCAN) {
        ToggleScan();
    } else if (id == ID_TRAY_EXIT) {
        // The default exitProcess skips destructors, so the tray icon is removed explicitly first.
        m_pTray->Remove();
        m_services.exitProcess(0);
    }
}

void CMonitorDlg::ShowAboutBox()
{
    CAboutDlg about(this,
                    QString::fromStdString(qv::VendorDataText(*m_xmlReader, CUiTranslations::Translate)));
    about.setWindowIcon(m_hIcon);
    // The about box runs modally through ActivePrompts, with the vendor data's text built from the
    // shared reader.
    qv::ActivePrompts().runModal(about);
}
