#pragma once

class CArpListCtrl;
class CBannerStatic;
class CColorIPAddressCtrl;
class CLinkStatic;
class DialogUnits;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

// The main window's controls, where its template puts them: made, given
// their ids, tab order and the window's size, and laid out again as it
// resizes. What they do is the window's.
class CMonitorControls
{
public:
    static constexpr int IDC_ARP_LIST = 1000;
    static constexpr int IDC_BANNER = 1001;
    static constexpr int IDC_PRODUCT_LINK = 1002;
    static constexpr int IDC_PRODUCT_TEXT = 1003;
    static constexpr int IDC_SEND_ARP = 1004;
    static constexpr int IDC_TARGET_IP = 1005;
    static constexpr int IDC_SOURCE_IP = 1006;
    static constexpr int IDC_RETURNED_MAC = 1007;
    static constexpr int IDC_ADAPTER_VENDOR = 1008;
    static constexpr int IDC_DOWNLOAD = 1009;

    CColorIPAddressCtrl* m_ipSource = nullptr;
    CColorIPAddressCtrl* m_ipTarget = nullptr;
    CLinkStatic* m_linkProductText = nullptr;
    CLinkStatic* m_linkProductName = nullptr;
    CBannerStatic* m_banner = nullptr;
    CArpListCtrl* m_list = nullptr;
    QPushButton* m_btnSendArp = nullptr;
    QPushButton* m_btnDownload = nullptr;
    QLineEdit* m_editReturnedMac = nullptr;
    QLineEdit* m_editAdapterVendor = nullptr;
    QLineEdit* m_editFilter = nullptr;
    QLabel* m_labelFilterCount = nullptr;
    QLabel* m_labelLegend = nullptr;

protected:
    void CreateControls(QDialog& window);
    // The list takes the room; below it the filter, its count and the legend.
    void LayOutControls(QDialog& window);

private:
    void CreateFilterControls(QDialog& window);
    void SetTabOrderAndSize(QDialog& window, const DialogUnits& du);
};
