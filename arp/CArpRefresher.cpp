/*
 * Runs the neighbour list's passes on a worker thread. Each pass reads the table, formats every
 * row, fills in the names known so far, replaces the sink's rows, and then asks the resolver for
 * names. Answers arrive through NameChanged, which updates the row for that address and every row
 * that borrows its name. The worker and the resolver's callback reach State only through a
 * shared_ptr and a weak_ptr, so a worker detached by Stop can finish after the refresher is gone.
 * lock guards the stop, finish and soon flags, while listOrder orders row replacement against name
 * answers.
 */
#include "arp/CArpRefresher.h"

#include "arp/ArpRowFormatter.h"
#include "platform/AddressText.h"
#include "platform/ThreadPriority.h"

#include "arp/NameLending.h"

#include <condition_variable>
#include <mutex>
#include <unordered_map>

struct CArpRefresher::State
{
    Services services;
    std::chrono::milliseconds period;
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    bool finished = false;
    bool soon = false; // a pass is wanted before the period ends
    // Orders a pass's rows against name answers, so that an answer that
    // arrives while a pass reads the names is applied after that pass.
    std::mutex listOrder;
    // The last pass's borrowed names, under listOrder: the addresses of the
    // rows that borrow, the row each borrows from, and the rows each lender
    // lends to.
    std::vector<qv::IpAddress> addresses; // of borrowers and lenders only
    std::vector<std::size_t> lenders;
    std::unordered_map<qv::IpAddress, std::size_t, qv::IpAddress::Hasher> borrowerRow;
    std::unordered_map<qv::IpAddress, std::vector<std::size_t>, qv::IpAddress::Hasher> borrowersOf;

    // Runs under listOrder, so it lands wholly before or wholly after a pass's replacement. A
    // borrowing address shows the name worked out through its lender, not the raw answer. Then
    // every row borrowing from addr is recomputed: for example, rows 2 and 5 that borrow from row
    // 0 both update when row 0's answer comes.
    void NameChanged(const qv::IpAddress& addr, const CNameResolver::Name& name)
    {
        std::lock_guard<std::mutex> guard(listOrder);
        if (Stopping())
            return;
        const auto own = borrowerRow.find(addr);
        const CNameResolver::Name shown =
            own == borrowerRow.end() ? name : services.names->Shown(addresses, lenders, own->second);
        services.sink->SetDnsName(addr.Text(), shown.text, shown.source);
        if (const auto rows = borrowersOf.find(addr); rows != borrowersOf.end())
            for (const std::size_t row : rows->second) {
                const CNameResolver::Name lent = services.names->Shown(addresses, lenders, row);
                services.sink->SetDnsName(addresses[row].Text(), lent.text, lent.source);
            }
    }

    // Takes lock, not listOrder. Callers already holding listOrder may call it, because listOrder
    // is always taken before lock and never after it.
    bool Stopping()
    {
        std::lock_guard<std::mutex> guard(lock);
        return stopping;
    }
};

namespace {

// Returns 1 for a listed snapshot, 0 for any other read code (the rows are still replaced), and -1
// when stopping was seen, in which case the sink is left untouched.
int RunPass(CArpRefresher::State& state)
{
    std::vector<qv::Neighbour> rows;
    const std::uint32_t result = state.services.net->ReadNeighbours(rows);
    std::vector<ArpRowText> texts;
    texts.reserve(rows.size());
    std::vector<qv::IpAddress> addresses;
    addresses.reserve(rows.size());
    for (const qv::Neighbour& row : rows) {
        if (state.Stopping())
            return -1;
        texts.push_back(qv::FormatNeighbour(row, *state.services.vendors));
        addresses.push_back(row.address);
    }
    // Only a parsable IPv4 gateway is passed on; otherwise NameLenders gets 0.
    std::uint32_t gateway = 0;
    if (qv::IpAddress address;
        qv::IpAddress::Parse(state.services.net->GetGatewayAddress(), address) && !address.IsV6())
        gateway = address.V4();
    std::vector<std::size_t> lenders = qv::NameLenders(rows, gateway);
    CNameResolver& names = *state.services.names;
    {
        std::lock_guard<std::mutex> guard(state.listOrder);
        // Checked again under listOrder, so a pass that sees the stop flag here replaces no rows.
        if (state.Stopping())
            return -1;
        state.borrowerRow.clear();
        state.borrowersOf.clear();
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            CNameResolver::Name shown = names.Shown(addresses, lenders, i);
            texts[i].strDnsName = std::move(shown.text);
            texts[i].nameSource = shown.source;
            // A row whose lender is kNoLender shows its own name; any other value is the index of
            // the row it borrows from.
            if (lenders[i] != qv::kNoLender) {
                state.borrowerRow[addresses[i]] = i;
                state.borrowersOf[addresses[lenders[i]]].push_back(i);
            }
        }
        // Kept only while some row borrows: most lists have none.
        state.addresses = state.borrowerRow.empty() ? std::vector<qv::IpAddress>() : addresses;
        // addresses is copied rather than moved because Request below still needs it.
        state.lenders = state.borrowerRow.empty() ? std::vector<std::size_t>() : std::move(lenders);
        // Rows reach the sink inside listOrder, so a NameChanged update always follows them and is
        // never overwritten by them.
        state.services.sink->ReplaceRows(std::move(texts));
    }
    // Called outside listOrder, so an answer that reaches NameChanged during Request can take the
    // lock.
    names.Request(addresses);
    return result == NO_ERROR_CODE ? 1 : 0;
}

// A pass cut short (-1) is not reported to passFinished. On exit, finished is set and signalled so
// that Stop can wait for it with a bound.
void ArpWorkerProc(std::shared_ptr<CArpRefresher::State> state)
{
    qv::LowerThreadPriority();
    for (;;) {
        if (state->Stopping())
            break;
        const int result = RunPass(*state);
        if (result >= 0 && state->services.passFinished)
            state->services.passFinished(result);
        std::unique_lock<std::mutex> guard(state->lock);
        // The wait starts only when the pass has ended, so passes never overlap.
        if (state->wake.wait_for(guard, state->period, [&] { return state->stopping || state->soon; }) &&
            state->stopping)
            break;
        // Cleared only after the wait, so a RefreshSoon that arrived during a pass makes the next
        // pass start at once.
        state->soon = false;
    }
    std::lock_guard<std::mutex> guard(state->lock);
    state->finished = true;
    state->wake.notify_all();
}

} // namespace

// The answer callback holds only a weak_ptr, so once State is destroyed, answers are dropped.
CArpRefresher::CArpRefresher(Services services, std::chrono::milliseconds period)
    : m_state(std::make_shared<State>())
{
    m_state->services = std::move(services);
    m_state->period = period;
    if (!m_state->services.names)
        m_state->services.names = std::make_shared<CNameResolver>(m_state->services.net);
    std::weak_ptr<State> weak = m_state;
    m_state->services.names->SetAnswer([weak](const qv::IpAddress& addr, const CNameResolver::Name& name) {
        if (const auto state = weak.lock())
            state->NameChanged(addr, name);
    });
}

CArpRefresher::~CArpRefresher()
{
    // Waits at most 500 ms. A worker still blocked then is detached and keeps State alive through
    // its own shared_ptr.
    Stop(std::chrono::milliseconds(500));
}

void CArpRefresher::Start()
{
    if (m_pWorkerThread.joinable())
        return;
    m_pWorkerThread = std::thread(ArpWorkerProc, m_state);
}

// Can be called more than once: once the thread has been joined or detached it is no longer
// joinable, and later calls return true at once.
bool CArpRefresher::Stop(std::chrono::milliseconds bound)
{
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        m_state->stopping = true;
        m_state->wake.notify_all();
    }
    m_state->services.names->Stop();
    if (!m_pWorkerThread.joinable())
        return true;
    bool ended = false;
    {
        std::unique_lock<std::mutex> guard(m_state->lock);
        // Waits on finished rather than calling join, because join has no timeout.
        ended = m_state->wake.wait_for(guard, bound, [&] { return m_state->finished; });
    }
    if (ended)
        m_pWorkerThread.join();
    else
        m_pWorkerThread.detach();
    return ended;
}

int CArpRefresher::RefreshArpList()
{
    // Runs on the caller's thread, outside the worker's schedule; its result comes back as the
    // return value, not through passFinished.
    return RunPass(*m_state);
}

void CArpRefresher::RefreshSoon()
{
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        m_state->soon = true;
    }
    m_state->wake.notify_all();
}

CNameResolver& CArpRefresher::Names() const
{
    return *m_state->services.names;
}
