/*
 * Builds the main window's controls as children of the dialog, placing each one at template
 * coordinates in dialog units scaled from the dialog's font. CreateControls makes and tags the
 * fixed controls, then calls CreateFilterControls, SetTabOrderAndSize and LayOutControls in that
 * order. The tab order needs the filter edit to exist, and the layout reads the window size and
 * the legend state set up before it. LayOutControls runs again on each resize: it stretches the
 * list across the window and keeps a strip below it for the filter, its count and the legend.
 */
#include "ui/CMonitorControls.h"

#include "controls/CBannerStatic.h"
#include "controls/CColorIPAddressCtrl.h"
#include "controls/CLinkStatic.h"
#include "ui/CArpListCtrl.h"
#include "ui/DialogUnits.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <iterator>

namespace {

// Sets the control's object name and its numeric id as the controlId property, then returns the
// control, so creating, tagging and assigning fit in one expression.
template <typename Control> Control* Tag(Control* control, int id, const char* name)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setProperty("controlId", id);
    return control;
}

} // namespace

void CMonitorControls::CreateControls(QDialog& window)
{
    QWidget* const parent = &window;
    // DialogUnits converts template units to pixels for this font; SetTabOrderAndSize receives
    // this same converter, and LayOutControls builds its own from the font.
    const DialogUnits du(window.font());

    m_list = Tag(new CArpListCtrl(parent), IDC_ARP_LIST, "IDC_ARP_LIST");
    // This geometry is provisional: LayOutControls sets the list's position and size again from
    // the window's size.
    m_list->setGeometry(du.ToPixels(7, 127, 408, 167));

    m_banner = Tag(new CBannerStatic(parent), IDC_BANNER, "IDC_BANNER");
    m_banner->setPixmap(QPixmap(QStringLiteral(":/quorvane/banner.png")));
    m_banner->setScaledContents(true);
    m_banner->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_banner->setGeometry(du.ToPixels(7, 7, 408, 54));
    // The banner is shown but disabled, so it does not react to input.
    m_banner->setEnabled(false);

    m_linkProductName =
        Tag(new CLinkStatic(QStringLiteral("Quorvane Pro"), parent), IDC_PRODUCT_LINK, "IDC_PRODUCT_LINK");
    m_linkProductName->setGeometry(du.ToPixels(155, 63, 112, 8));
    // Both product links start disabled and hidden; nothing in this file shows them.
    m_linkProductName->setEnabled(false);
    m_linkProductName->setVisible(false);

    m_linkProductText = Tag(
        new CLinkStatic(QStringLiteral("Watches every machine of your network, not just this one."), parent),
        IDC_PRODUCT_TEXT, "IDC_PRODUCT_TEXT");
    m_linkProductText->setGeometry(du.ToPixels(14, 74, 336, 8));
    m_linkProductText->setEnabled(false);
    m_linkProductText->setVisible(false);

    m_btnSendArp = Tag(new QPushButton(QCoreApplication::translate("CMonitorDlg", "Send ARP"), parent),
                       IDC_SEND_ARP, "IDC_SEND_ARP");
    // Not a default button: Enter elsewhere ends the dialog instead of sending a request.
    m_btnSendArp->setAutoDefault(false);
    m_btnSendArp->setDefault(false);
    m_btnSendArp->setGeometry(du.ToPixels(360, 90, 50, 14));

    // Each label is plain text, so a translated string is never read as rich text. The labels
    // belong to the dialog as children and are found by object name, not through a member.
    const auto label = [&](const QString& text, int x, int y, int w, int h) {
        auto* l = new QLabel(text, parent);
        l->setTextFormat(Qt::PlainText);
        l->setGeometry(du.ToPixels(x, y, w, h));
        return l;
    };
    label(QCoreApplication::translate("CMonitorDlg", "Target IP:"), 181, 92, 72, 8)
        ->setObjectName(QStringLiteral("labelTarget"));
    m_ipTarget = Tag(new CColorIPAddressCtrl(parent), IDC_TARGET_IP, "IDC_TARGET_IP");
    m_ipTarget->setGeometry(du.ToPixels(255, 89, 100, 15));
    label(QCoreApplication::translate("CMonitorDlg", "Source IP:"), 13, 92, 60, 8)
        ->setObjectName(QStringLiteral("labelSource"));
    m_ipSource = Tag(new CColorIPAddressCtrl(parent), IDC_SOURCE_IP, "IDC_SOURCE_IP");
    m_ipSource->setGeometry(du.ToPixels(75, 89, 100, 15));
    label(QCoreApplication::translate("CMonitorDlg", "Returned MAC address:"), 14, 110, 81, 8)
        ->setObjectName(QStringLiteral("labelMac"));
    m_editReturnedMac = Tag(new QLineEdit(parent), IDC_RETURNED_MAC, "IDC_RETURNED_MAC");
    m_editReturnedMac->setGeometry(du.ToPixels(97, 108, 78, 14));
    label(QCoreApplication::translate("CMonitorDlg", "Adapter vendor:"), 183, 111, 68, 8)
        ->setObjectName(QStringLiteral("labelVendor"));
    m_editAdapterVendor = Tag(new QLineEdit(parent), IDC_ADAPTER_VENDOR, "IDC_ADAPTER_VENDOR");
    m_editAdapterVendor->setGeometry(du.ToPixels(255, 108, 152, 14));

    m_btnDownload =
        Tag(new QPushButton(QStringLiteral("Download Now!"), parent), IDC_DOWNLOAD, "IDC_DOWNLOAD");
    m_btnDownload->setAutoDefault(false);
    m_btnDownload->setGeometry(du.ToPixels(354, 71, 56, 14));
    // Like the product links, this button starts disabled and hidden.
    m_btnDownload->setEnabled(false);
    m_btnDownload->setVisible(false);

    // The order matters: tab order needs the filter edit made first, and the layout uses the
    // window size set by SetTabOrderAndSize.
    CreateFilterControls(window);
    SetTabOrderAndSize(window, du);
    LayOutControls(window);
}

// Below the list: the filter, how many rows it shows, and what the marks mean.
void CMonitorControls::CreateFilterControls(QDialog& window)
{
    QWidget* const parent = &window;
    // The filter controls get object names but no controlId, unlike the template's controls.
    m_editFilter = new QLineEdit(parent);
    m_editFilter->setObjectName(QStringLiteral("filter"));
    m_editFilter->setPlaceholderText(QCoreApplication::translate("CMonitorDlg", "Filter (Ctrl+F)"));
    m_editFilter->setClearButtonEnabled(true);
    m_labelFilterCount = new QLabel(parent);
    m_labelFilterCount->setObjectName(QStringLiteral("filterCount"));
    m_labelFilterCount->setTextFormat(Qt::PlainText);
    // The count starts hidden; the window shows it when it sets a filter count or a sweep's text.
    m_labelFilterCount->hide();
    m_labelLegend = new QLabel(
        QCoreApplication::translate("CMonitorDlg", "Red: gateway MAC changed   Yellow: MAC changed"), parent);
    m_labelLegend->setObjectName(QStringLiteral("legend"));
    m_labelLegend->setTextFormat(Qt::PlainText);
    // The legend stays hidden until the window shows it. While it is hidden, LayOutControls gives
    // the count the whole row.
    m_labelLegend->hide();
}

void CMonitorControls::SetTabOrderAndSize(QDialog& window, const DialogUnits& du)
{
    // Tab order is the template's order.
    QWidget* order[] = {m_list,
                        m_btnSendArp,
                        m_ipTarget->Field(0),
                        m_ipTarget->Field(1),
                        m_ipTarget->Field(2),
                        m_ipTarget->Field(3),
                        m_ipSource->Field(0),
                        m_ipSource->Field(1),
                        m_ipSource->Field(2),
                        m_ipSource->Field(3),
                        m_editReturnedMac,
                        m_editAdapterVendor,
                        m_btnDownload,
                        m_editFilter};
    // Chains each neighbouring pair: order[0] to order[1], then order[1] to order[2], and so on to
    // the filter edit. Each address control adds its four fields one by one, so Tab steps through
    // every field.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
    // The banner and the two product links never take keyboard focus.
    for (QWidget* w : {static_cast<QWidget*>(m_banner), static_cast<QWidget*>(m_linkProductName),
                       static_cast<QWidget*>(m_linkProductText)})
        w->setFocusPolicy(Qt::NoFocus);

    // Opens at the template's size; smaller down to the controls and three
    // rows of the list, larger as the screen allows, the list taking the room.
    const int rows = m_list->verticalHeader()->defaultSectionSize() * 3 +
                     m_list->horizontalHeader()->sizeHint().height() + 2 * m_list->frameWidth();
    // The minimum height is the list's top plus the strip beneath it (127 + 23 units), plus three
    // default rows, the header and both frame edges. For example, with 20-pixel rows, a 24-pixel
    // header and a 1-pixel frame, rows is 20*3 + 24 + 2 = 86 pixels.
    window.setMinimumSize(du.X(422), du.Y(127 + 23) + rows);
    // The window opens at the template's full 422 by 317 units, taller than the minimum.
    window.resize(du.X(422), du.Y(317));
}

void CMonitorControls::LayOutControls(QDialog& window)
{
    const DialogUnits du(window.font());
    // The list takes whatever height is left after its 127-unit top and the 23-unit strip below
    // it. The result is clamped at zero, so a window shorter than both gives the list no height
    // instead of a negative one.
    const int listHeight = std::max(0, window.height() - du.Y(127) - du.Y(23));
    m_list->setGeometry(du.X(7), du.Y(127), window.width() - du.X(14), listHeight);
    // The strip starts 4 units below the list's bottom edge.
    const int strip = du.Y(127) + listHeight + du.Y(4);
    m_editFilter->setGeometry(du.X(7), strip, du.X(120), du.Y(13));
    // The count keeps its place; with no legend beside it, a sweep's longer text takes the row.
    const bool legend = m_labelLegend->isVisibleTo(&window);
    m_labelFilterCount->setGeometry(du.X(131), strip + du.Y(2),
                                    legend ? du.X(70) : window.width() - du.X(138), du.Y(9));
    // The legend always gets a geometry ending 7 units from the right edge. Showing or hiding it
    // still needs a new layout, because the count's width depends on it.
    m_labelLegend->setGeometry(du.X(205), strip + du.Y(2), window.width() - du.X(212), du.Y(9));
}
