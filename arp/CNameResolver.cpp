#include "arp/CNameResolver.h"

#include "platform/ThreadPriority.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// A pool thread with nothing to do ends after this, so an idle program
// keeps no threads beyond its own.
constexpr std::chrono::seconds kIdleEnd{2};

// Names learned in one run; past this many the memory starts over.
constexpr std::size_t kMaxKnown = 65536;

// Threads started at once, one a core. More start only while lookups are
// slow (a silent server): a thread costs more to start than a refused lookup.
std::size_t EagerThreads()
{
    static const std::size_t cores = std::max(2u, std::thread::hardware_concurrency());
    return cores;
}
constexpr std::chrono::milliseconds kSlowLookup{3};
constexpr std::chrono::milliseconds kGrowTick{2};

using Clock = std::chrono::steady_clock;
using Lookup = INetworkServices::NameLookup;
using qv::NameSource;

// One question about an address, to one source.
struct Job
{
    qv::IpAddress addr;
    NameSource source;
};

struct UnderWay
{
    Job job;
    Clock::time_point started;
    bool covered; // a thread was started to stand in for it
};

// The sources asked about one address, and what each said so far.
struct Round
{
    std::array<std::optional<Lookup>, 3> result; // by NameSource
    std::uint8_t left = 0;                       // answers still to be handled
    // The names found, by source; most lookups find none, and a round
    // costs no empty strings then.
    std::vector<std::pair<NameSource, std::string>> names;
};

} // namespace

struct CNameResolver::State : std::enable_shared_from_this<CNameResolver::State>
{
    std::shared_ptr<INetworkServices> net;
    std::size_t maxThreads = kMaxInFlight;
    mutable std::mutex lock;
    std::condition_variable work;
    std::condition_variable grow; // the grower's own, so it takes no wake-up meant for a pool thread
    mutable std::condition_variable idle;
    std::deque<Job> queue;                               // reverse DNS, one lookup a pool thread
    std::vector<INetworkServices::LanQuestion> lanQueue; // the devices' own names, asked in batches
    bool lanRunning = false;                             // a thread asks the batches
    std::unordered_map<qv::IpAddress, Round, qv::IpAddress::Hasher> rounds; // queued or under way
    struct Known
    {
        Name name;
        Clock::time_point learned;
    };
    std::unordered_map<qv::IpAddress, Known, qv::IpAddress::Hasher> known;
    Clock::duration refresh{};
    std::vector<UnderWay> underWay;
    std::size_t threads = 0;
    std::size_t waiting = 0; // threads waiting for work
    bool growing = false;
    bool stopping = false;
    Answer answer;
    // Answers go out one at a time, each with what is known when it goes, so
    // the last one a list gets is the latest.
    std::mutex delivering;

    // Under the lock.
    bool Spawn();
    void StartLan();
    void StartGrower();
    bool Settle(const qv::IpAddress& addr, const Round& round);
    // Without the lock.
    void Deliver(const qv::IpAddress& addr);
    // What job found: recorded, shown when it changes what shows.
    void Complete(const Job& job, Lookup found, std::string name);
};

namespace {

Lookup AskDns(INetworkServices& net, const Job& job, std::string& name)
{
    return job.addr.IsV6() ? net.LookupName6(job.addr.V6(), job.addr.Scope(), name)
                           : net.LookupName(job.addr.V4(), name);
}

// Asks the devices in batches: all that are queued go out together, and
// whatever comes in meanwhile goes with the next batch.
void LanThread(std::shared_ptr<CNameResolver::State> state)
{
    qv::LowerThreadPriority();
    std::unique_lock<std::mutex> guard(state->lock);
    while (!state->stopping && !state->lanQueue.empty()) {
        // Taken whole, not copied: a first pass queues two questions an address.
        std::vector<INetworkServices::LanQuestion> questions;
        questions.swap(state->lanQueue);
        guard.unlock();
        state->net->LookupLanNames(questions, [&](std::size_t i, Lookup found, const std::string& name) {
            state->Complete({questions[i].addr, questions[i].source}, found, name);
        });
        guard.lock();
    }
    state->lanRunning = false;
}

void PoolThread(std::shared_ptr<CNameResolver::State> state)
{
    qv::LowerThreadPriority();
    std::unique_lock<std::mutex> guard(state->lock);
    for (;;) {
        ++state->waiting;
        const bool hasWork =
            state->work.wait_for(guard, kIdleEnd, [&] { return state->stopping || !state->queue.empty(); });
        --state->waiting;
        if (state->stopping || !hasWork)
            break;
        const Job job = state->queue.front();
        state->queue.pop_front();
        state->underWay.push_back({job, Clock::now(), false});
        guard.unlock();

        std::string name;
        const Lookup found = AskDns(*state->net, job, name);

        guard.lock();
        std::erase_if(state->underWay, [&](const UnderWay& u) {
            return u.job.addr == job.addr && u.job.source == job.source;
        });
        if (state->stopping)
            break;
        guard.unlock();
        state->Complete(job, found, std::move(name));
        guard.lock();
    }
    --state->threads;
}

// While work is queued, starts threads to stand in for lookups that hang.
void GrowerThread(std::shared_ptr<CNameResolver::State> state)
{
    std::unique_lock<std::mutex> guard(state->lock);
    while (!state->stopping && !state->queue.empty()) {
        state->grow.wait_for(guard, kGrowTick);
        const Clock::time_point slow = Clock::now() - kSlowLookup;
        std::size_t wanted = 0;
        for (UnderWay& lookup : state->underWay)
            if (!lookup.covered && lookup.started < slow) {
                lookup.covered = true;
                wanted += 2; // doubles while the server stays silent
            }
        wanted = std::min(wanted, state->queue.size());
        for (std::size_t i = 0; i < wanted && state->Spawn(); ++i) {
        }
    }
    state->growing = false;
}

} // namespace

bool CNameResolver::State::Spawn()
{
    if (threads >= maxThreads)
        return false;
    try {
        std::thread(PoolThread, shared_from_this()).detach();
    } catch (const std::system_error&) {
        return false; // none to be had now: a busy thread takes the work later
    }
    ++threads;
    return true;
}

void CNameResolver::State::StartGrower()
{
    if (growing)
        return;
    try {
        std::thread(GrowerThread, shared_from_this()).detach();
        growing = true;
    } catch (const std::system_error&) {
    }
}

bool CNameResolver::State::Settle(const qv::IpAddress& addr, const Round& round)
{
    const auto previous = known.find(addr);
    const Name before = previous != known.end() ? previous->second.name : Name{addr.Text(), NameSource::None};
    std::optional<Name> next;
    std::size_t best = 0;
    while (best < round.result.size() && round.result[best] != Lookup::Found)
        ++best;
    if (best < round.result.size()) {
        // Shown at once unless a better source may still answer and a name
        // of a better source shows now: no flicker between two names.
        const bool settled =
            std::all_of(round.result.begin(), round.result.begin() + static_cast<std::ptrdiff_t>(best),
                        [](const std::optional<Lookup>& r) { return r.has_value(); });
        if (settled || best <= static_cast<std::size_t>(before.source))
            for (const auto& [source, text] : round.names)
                if (source == static_cast<NameSource>(best))
                    next = Name{text, source};
    } else if (std::all_of(round.result.begin(), round.result.end(),
                           [](const std::optional<Lookup>& r) { return r.has_value(); })) {
        // No name anywhere. No answer from the name server (an outage)
        // changes nothing, and neither does a device that named itself
        // before and is silent now (asleep): the name learned stays.
        if (round.result[0] == Lookup::TryLater)
            return false;
        if (before.source == NameSource::Mdns || before.source == NameSource::Netbios)
            next = before;
        else
            next = Name{addr.Text(), NameSource::None};
    }
    if (!next)
        return false;
    if (known.size() >= kMaxKnown)
        known.clear();
    known[addr] = {*next, Clock::now()};
    return *next != before;
}

void CNameResolver::State::Complete(const Job& job, Lookup found, std::string name)
{
    std::unique_lock<std::mutex> guard(lock);
    auto round = rounds.find(job.addr);
    if (stopping || round == rounds.end())
        return;
    round->second.result[static_cast<std::size_t>(job.source)] = found;
    if (found == Lookup::Found)
        round->second.names.emplace_back(job.source, std::move(name));
    const bool changed = Settle(job.addr, round->second);
    guard.unlock();
    // Outside the lock: the answer may post to a list, which never waits on
    // this resolver. Still pending until it has gone, so that idle means
    // every answer was delivered.
    if (changed)
        Deliver(job.addr);
    guard.lock();
    round = rounds.find(job.addr);
    if (round != rounds.end() && --round->second.left == 0) {
        rounds.erase(round);
        if (rounds.empty())
            idle.notify_all();
    }
}

void CNameResolver::State::StartLan()
{
    if (lanRunning)
        return;
    try {
        std::thread(LanThread, shared_from_this()).detach();
        lanRunning = true;
    } catch (const std::system_error&) {
        // None to be had now: the round waits for the next request's thread.
    }
}

void CNameResolver::State::Deliver(const qv::IpAddress& addr)
{
    std::lock_guard<std::mutex> order(delivering);
    Answer to;
    Name name;
    {
        std::lock_guard<std::mutex> guard(lock);
        const auto it = known.find(addr);
        if (stopping || it == known.end())
            return;
        to = answer;
        name = it->second.name;
    }
    if (to)
        to(addr, name);
}

CNameResolver::CNameResolver(std::shared_ptr<INetworkServices> net, std::size_t maxInFlight,
                             std::chrono::milliseconds refresh)
    : m_state(std::make_shared<State>())
{
    m_state->net = std::move(net);
    m_state->refresh = refresh;
    m_state->maxThreads = maxInFlight > 0 ? maxInFlight : 1;
}

CNameResolver::~CNameResolver()
{
    Stop();
}

void CNameResolver::SetAnswer(Answer answer)
{
    std::lock_guard<std::mutex> guard(m_state->lock);
    m_state->answer = std::move(answer);
}

void CNameResolver::Request(const qv::IpAddress& addr)
{
    Request(std::vector<qv::IpAddress>{addr});
}

void CNameResolver::Request(const std::vector<qv::IpAddress>& addresses)
{
    // All under one lock: the devices' questions of one pass go out in one
    // batch, not the first few alone and the rest a batch's wait later.
    std::lock_guard<std::mutex> guard(m_state->lock);
    if (m_state->stopping)
        return;
    const std::size_t dnsBefore = m_state->queue.size(), lanBefore = m_state->lanQueue.size();
    std::vector<qv::IpAddress> queued;
    for (const qv::IpAddress& addr : addresses) {
        if (const auto it = m_state->known.find(addr);
            it != m_state->known.end() && Clock::now() - it->second.learned < m_state->refresh)
            continue;
        const auto [round, added] = m_state->rounds.try_emplace(addr);
        if (!added)
            continue;
        // NetBIOS names IPv4 hosts only; the round's NetBIOS answer is then none.
        round->second.left = addr.IsV6() ? 2 : 3;
        if (addr.IsV6())
            round->second.result[static_cast<std::size_t>(NameSource::Netbios)] = Lookup::NoName;
        m_state->queue.push_back({addr, NameSource::Dns});
        m_state->lanQueue.push_back({addr, NameSource::Mdns});
        if (!addr.IsV6())
            m_state->lanQueue.push_back({addr, NameSource::Netbios});
        queued.push_back(addr);
    }
    if (queued.empty())
        return;
    m_state->StartLan();
    if (m_state->waiting > 0)
        m_state->work.notify_all();
    while (m_state->threads < std::min(EagerThreads(), m_state->maxThreads) &&
           m_state->queue.size() > m_state->waiting && m_state->Spawn()) {
    }
    if (m_state->threads == 0 || !m_state->lanRunning) {
        // No thread at all: nothing would ever take them.
        m_state->queue.resize(std::min(dnsBefore, m_state->queue.size()));
        m_state->lanQueue.resize(std::min(lanBefore, m_state->lanQueue.size()));
        for (const qv::IpAddress& addr : queued)
            m_state->rounds.erase(addr);
        return;
    }
    if (m_state->threads < m_state->maxThreads)
        m_state->StartGrower();
}

std::optional<CNameResolver::Name> CNameResolver::Known(const qv::IpAddress& addr) const
{
    std::lock_guard<std::mutex> guard(m_state->lock);
    const auto it = m_state->known.find(addr);
    if (it == m_state->known.end())
        return std::nullopt;
    return it->second.name;
}

CNameResolver::Name CNameResolver::Shown(const std::vector<qv::IpAddress>& addresses,
                                         const std::vector<std::size_t>& lenders, std::size_t i) const
{
    auto own = Known(addresses[i]);
    if (own && own->source != NameSource::None)
        return *own;
    if (i < lenders.size() && lenders[i] < addresses.size())
        if (auto lent = Known(addresses[lenders[i]]); lent && lent->source != NameSource::None)
            return *lent;
    return Name{addresses[i].Text(), NameSource::None};
}

bool CNameResolver::WaitIdle(std::chrono::milliseconds bound) const
{
    std::unique_lock<std::mutex> guard(m_state->lock);
    return m_state->idle.wait_for(guard, bound, [&] { return m_state->rounds.empty(); });
}

void CNameResolver::Stop()
{
    std::lock_guard<std::mutex> guard(m_state->lock);
    m_state->stopping = true;
    m_state->queue.clear();
    m_state->lanQueue.clear();
    m_state->rounds.clear();
    m_state->answer = nullptr;
    m_state->work.notify_all();
    m_state->grow.notify_all();
    m_state->idle.notify_all();
}
