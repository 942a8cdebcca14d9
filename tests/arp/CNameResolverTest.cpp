#include "arp/CNameResolver.h"
#include "tests/TestSupport.h"
#include "tests/platform/FakeNetworkServices.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

struct Answers
{
    std::mutex lock;
    std::vector<std::string> texts;
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> guard(lock);
        return std::exchange(texts, {});
    }
    // An answer is delivered a moment after it is known.
    bool Arrived()
    {
        return qv::test::WaitUntil([&] {
            std::lock_guard<std::mutex> guard(lock);
            return !texts.empty();
        });
    }
};

// Only an answer that changes what a list shows is sent on.
TEST(CNameResolver, SendsANameOnlyWhenItDiffersFromTheOneLearned)
{
    auto net = std::make_shared<FakeNetworkServices>();
    net->SetName("10.0.0.1", "router.test");
    Answers answers;
    CNameResolver resolver(net, CNameResolver::kMaxInFlight, std::chrono::milliseconds(0));
    resolver.SetAnswer([&](const qv::IpAddress&, const CNameResolver::Name& name) {
        std::lock_guard<std::mutex> guard(answers.lock);
        answers.texts.push_back(name.text);
    });
    const auto ask = [&](const char* ip) {
        resolver.Request(qv::InetAddr(ip));
        EXPECT_TRUE(resolver.WaitIdle(std::chrono::seconds(10)));
        return answers.Take();
    };
    EXPECT_EQ(ask("10.0.0.1"), std::vector<std::string>{"router.test"});
    EXPECT_EQ(ask("10.0.0.1"), std::vector<std::string>{});
    net->SetName("10.0.0.1", "renamed.test");
    EXPECT_EQ(ask("10.0.0.1"), std::vector<std::string>{"renamed.test"});
    EXPECT_EQ(resolver.Known(qv::InetAddr("10.0.0.1"))->text, "renamed.test");
    // No name: the list already shows the address, so nothing is sent.
    EXPECT_EQ(ask("10.0.0.9"), std::vector<std::string>{});
    EXPECT_EQ(resolver.Known(qv::InetAddr("10.0.0.9")),
              (CNameResolver::Name{"10.0.0.9", qv::NameSource::None}));
}

// A server that does not answer is no answer: the name learned stays until
// one says it is gone. Names learned are not asked again within the refresh time.
TEST(CNameResolver, AnOutageKeepsLearnedNamesAndOnlyNxdomainDropsThem)
{
    auto net = std::make_shared<FakeNetworkServices>();
    net->SetName("10.0.0.1", "router.test");
    std::mutex lock;
    std::vector<std::string> texts;
    {
        CNameResolver fresh(net, CNameResolver::kMaxInFlight, std::chrono::minutes(5));
        fresh.Request(qv::InetAddr("10.0.0.1"));
        ASSERT_TRUE(fresh.WaitIdle(std::chrono::seconds(10)));
        const int before = net->lookups;
        fresh.Request(qv::InetAddr("10.0.0.1"));
        ASSERT_TRUE(fresh.WaitIdle(std::chrono::seconds(10)));
        EXPECT_EQ(net->lookups, before) << "a name learned now was asked again";
    }
    CNameResolver resolver(net, CNameResolver::kMaxInFlight, std::chrono::milliseconds(0));
    resolver.SetAnswer([&](const qv::IpAddress&, const CNameResolver::Name& name) {
        std::lock_guard<std::mutex> guard(lock);
        texts.push_back(name.text);
    });
    const auto ask = [&] {
        resolver.Request(qv::InetAddr("10.0.0.1"));
        EXPECT_TRUE(resolver.WaitIdle(std::chrono::seconds(10)));
        return resolver.Known(qv::InetAddr("10.0.0.1")).value_or(CNameResolver::Name{"none"}).text;
    };
    EXPECT_EQ(ask(), "router.test");
    net->nameServerDown = true;
    EXPECT_EQ(ask(), "router.test");
    EXPECT_EQ(ask(), "router.test");
    net->nameServerDown = false;
    net->ForgetName("10.0.0.1");
    EXPECT_EQ(ask(), "10.0.0.1");
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(texts, (std::vector<std::string>{"router.test", "10.0.0.1"}));
}

// DNS, then the device's own mDNS name, then its NetBIOS name; a name shows
// as soon as it comes unless a better source may still replace it.
TEST(CNameResolver, EachSourceInItsOrderAndADeviceThatFallsSilentKeepsItsName)
{
    using qv::NameSource;
    auto net = std::make_shared<FakeNetworkServices>();
    net->SetName("10.0.0.1", "laptop.lan");
    net->SetLanName("10.0.0.1", NameSource::Mdns, "laptop.local");
    net->SetLanName("10.0.0.2", NameSource::Mdns, "phone.local");
    net->SetLanName("10.0.0.2", NameSource::Netbios, "PHONE");
    net->SetLanName("10.0.0.3", NameSource::Netbios, "NAS");
    const std::uint8_t printer[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3};
    const qv::IpAddress v6(printer, 2);
    net->SetLanName(v6.Text().c_str(), NameSource::Mdns, "printer.local");
    CNameResolver resolver(net, CNameResolver::kMaxInFlight, std::chrono::milliseconds(0));
    Answers answers;
    resolver.SetAnswer([&](const qv::IpAddress& addr, const CNameResolver::Name& name) {
        std::lock_guard<std::mutex> guard(answers.lock);
        answers.texts.push_back(addr.Text() + " " + name.text + " " +
                                (qv::NameSourceKey(name.source) ?: "-"));
    });
    // The name server is slow: the device's own name shows meanwhile, and
    // DNS's replaces it.
    net->blockResolver = true;
    resolver.Request(qv::InetAddr("10.0.0.1"));
    ASSERT_TRUE(answers.Arrived());
    EXPECT_EQ(answers.Take(), std::vector<std::string>{"10.0.0.1 laptop.local mdns"});
    net->ReleaseResolver();
    ASSERT_TRUE(resolver.WaitIdle(std::chrono::seconds(10)));
    EXPECT_EQ(answers.Take(), std::vector<std::string>{"10.0.0.1 laptop.lan dns"});
    // A pass's addresses: their devices are asked in one batch.
    const int batches = net->lanBatches;
    resolver.Request({qv::IpAddress(qv::InetAddr("10.0.0.2")), qv::IpAddress(qv::InetAddr("10.0.0.3")), v6});
    ASSERT_TRUE(resolver.WaitIdle(std::chrono::seconds(10)));
    EXPECT_EQ(net->lanBatches, batches + 1);
    EXPECT_EQ(resolver.Known(qv::InetAddr("10.0.0.2")),
              (CNameResolver::Name{"phone.local", NameSource::Mdns}));
    EXPECT_EQ(resolver.Known(qv::InetAddr("10.0.0.3")), (CNameResolver::Name{"NAS", NameSource::Netbios}));
    EXPECT_EQ(resolver.Known(v6), (CNameResolver::Name{"printer.local", NameSource::Mdns}));
    // Asleep: what it called itself stays. Asked again while the name server
    // is slow, the DNS name that shows is not replaced by a worse one.
    net->SetLanName("10.0.0.2", NameSource::Mdns, nullptr);
    net->SetLanName("10.0.0.2", NameSource::Netbios, nullptr);
    answers.Take();
    resolver.Request(qv::InetAddr("10.0.0.2"));
    ASSERT_TRUE(resolver.WaitIdle(std::chrono::seconds(10)));
    const int asked = net->lanLookups;
    net->blockResolver = true;
    resolver.Request(qv::InetAddr("10.0.0.1"));
    ASSERT_TRUE(qv::test::WaitUntil([&] { return net->lanLookups == asked + 2; }));
    EXPECT_EQ(resolver.Known(qv::InetAddr("10.0.0.1")), (CNameResolver::Name{"laptop.lan", NameSource::Dns}));
    net->ReleaseResolver();
    ASSERT_TRUE(resolver.WaitIdle(std::chrono::seconds(10)));
    EXPECT_EQ(resolver.Known(qv::InetAddr("10.0.0.2")),
              (CNameResolver::Name{"phone.local", NameSource::Mdns}));
    EXPECT_EQ(answers.Take(), std::vector<std::string>{});
}

} // namespace
