/*
 * Sends one ARP request from the dialog's target and source fields on a worker thread and shows
 * the answer back on the window's thread. Send clears the result fields, disables the send button
 * and starts the thread. The thread puts the answer on the heap and posts it with the message
 * given at construction. Answered takes that pointer over, enables the button again and fills in
 * the MAC and vendor fields or a greyed reason. A disabled button marks a request in flight, and
 * the thread object is joined before it is replaced or destroyed.
 */
#include "winui/CWinManualQuery.h"

#include "arp/ArpFailureText.h"
#include "arp/ArpRowFormatter.h"
#include "oui/OuiKey.h"
#include "winui/CWinLanguage.h"
#include "winui/DialogControls.h"
#include "winui/resource.h"

namespace {

// What the worker hands back: SendARP's result code and room for the hardware address it fills.
struct ArpAnswer
{
    std::uint32_t result = 0;
    std::uint8_t mac[8] = {};
};

} // namespace

CWinManualQuery::~CWinManualQuery()
{
    // Destroying a joinable std::thread calls std::terminate, so a request still running is waited
    // for here.
    if (m_query.joinable())
        m_query.join();
}

void CWinManualQuery::Send(HWND dialog, std::shared_ptr<INetworkServices> net)
{
    // The button is enabled again only in Answered, so a disabled one means the last thread has
    // not posted yet. Otherwise that thread is done or finishing, and the join reaps it before the
    // assignment below, which would terminate on a joinable thread.
    if (m_query.joinable()) {
        if (!::IsWindowEnabled(::GetDlgItem(dialog, IDC_SEND_ARP)))
            return; // one request at a time
        m_query.join();
    }
    qv::winui::SetText(dialog, IDC_RETURNED_MAC, "");
    qv::winui::SetText(dialog, IDC_ADAPTER_VENDOR, "");
    ::SendDlgItemMessageW(dialog, IDC_RETURNED_MAC, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(L""));
    ::EnableWindow(::GetDlgItem(dialog, IDC_SEND_ARP), FALSE);
    const std::uint32_t target = qv::winui::FieldAddress(dialog, IDC_TARGET_IP);
    const std::uint32_t source = qv::winui::FieldAddress(dialog, IDC_SOURCE_IP);
    // SendARP blocks for seconds: off the window's thread.
    m_query = std::thread([net = std::move(net), dialog, target, source, message = m_answerMessage] {
        // The answer goes on the heap because it crosses threads. The posted message owns it from
        // then on, and it is deleted here only if posting fails.
        auto* answer = new ArpAnswer;
        std::uint32_t length = 6;
        answer->result = net->SendARP(target, source, answer->mac, &length);
        if (!::PostMessageW(dialog, message, 0, reinterpret_cast<LPARAM>(answer)))
            delete answer;
    });
}

void CWinManualQuery::Answered(HWND dialog, LPARAM lParam, CVendorDatabase& vendors)
{
    // Ownership of the worker's allocation ends here, whichever branch returns.
    std::unique_ptr<ArpAnswer> answer(reinterpret_cast<ArpAnswer*>(lParam));
    ::EnableWindow(::GetDlgItem(dialog, IDC_SEND_ARP), TRUE);
    if (answer->result != NO_ERROR_CODE) {
        // Why it failed, greyed where the MAC address would be: no text
        // that a copy could take for an address.
        ::SendDlgItemMessageW(
            dialog, IDC_RETURNED_MAC, EM_SETCUEBANNER, TRUE,
            reinterpret_cast<LPARAM>(qv::Wide(qv::ArpFailureText(answer->result, WinText)).c_str()));
        return;
    }
    qv::winui::SetText(dialog, IDC_RETURNED_MAC, qv::MakeMacText(answer->mac));
    qv::winui::SetText(dialog, IDC_ADAPTER_VENDOR, qv::VendorText(answer->mac, vendors));
}
