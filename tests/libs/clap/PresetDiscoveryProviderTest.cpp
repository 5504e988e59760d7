// The provider base: the record it hands a host, the call order it holds the host to, and
// that nothing thrown behind it reaches the host.
#include <clap/PresetDiscoveryProvider.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using namespace qlib::clap;

// The test compares provider->desc against this object's address, so the base must hand the host
// the descriptor it was given, not a copy.
const clap_preset_discovery_provider_descriptor spyDescriptor { CLAP_VERSION, "org.example.spy", "Spy", "Example" };
// getMetadata compares the receiver it gets with this object's address, so a record with no
// "(another receiver)" suffix shows that the base passed the host's receiver straight through.
const clap_preset_discovery_metadata_receiver receiver {};
// Only the address matters: the test checks that get_extension hands back exactly the pointer that
// extension returned.
const int extensionRecord = 0;

/** Keeps the calls that reach it; throws from each when told to. */
class Spy final : public PresetDiscoveryProvider
{
public:
    // The call log and the destroyed flag are references so the test can still read them after
    // destroy has ended the Spy; initAnswer is what init returns, and throwFromThis names the one
    // override that throws.
    Spy (std::vector<std::string>& callsToUse, bool& destroyedToUse, bool initAnswer = true, std::string throwFromThis = {})
        : PresetDiscoveryProvider (spyDescriptor),
          calls (callsToUse),
          destroyed (destroyedToUse),
          answer (initAnswer),
          throwFrom (std::move (throwFromThis))
    {
    }
    // This flag lets the test see that the host-facing destroy ended the Spy's life.
    ~Spy() override { destroyed = true; }

private:
    bool init() override
    {
        calls.push_back ("init");
        if (throwFrom == "init")
            throw 1; // not a std::exception
        return answer;
    }
    bool getMetadata (std::uint32_t kind, const char* location, const clap_preset_discovery_metadata_receiver& r) override
    {
        // Each log entry records the kind and location as received, so the test can tell which of
        // its calls were forwarded.
        calls.push_back ("getMetadata " + std::to_string (kind) + " " + location + (&r == &receiver ? "" : " (another receiver)"));
        if (throwFrom == "getMetadata")
            throw std::runtime_error ("unreadable");
        return true;
    }
    const void* extension (const char* id) override
    {
        calls.push_back (std::string ("extension ") + id);
        if (throwFrom == "extension")
            throw 3;
        return &extensionRecord;
    }

    std::vector<std::string>& calls;
    bool& destroyed;
    bool answer;
    std::string throwFrom;
};

TEST (PresetDiscoveryProvider, RefusesCallsBeforeInitAndForwardsThoseAfter)
{
    std::vector<std::string> calls;
    bool destroyed = false;
    // The Spy is made with new and never deleted here, because the test expects provider->destroy
    // to end its life.
    const auto* provider = (new Spy (calls, destroyed))->provider();
    EXPECT_EQ (provider->desc, &spyDescriptor);

    // Before init, the base refuses both calls without reaching the Spy, which is why the log
    // stays empty.
    EXPECT_FALSE (provider->get_metadata (provider, 0, "/a.vesk", &receiver));
    EXPECT_EQ (provider->get_extension (provider, "ext"), nullptr);
    EXPECT_TRUE (calls.empty());

    ASSERT_TRUE (provider->init (provider));
    // The log below holds a single "init", so a repeated init is refused by the base rather than
    // forwarded.
    EXPECT_FALSE (provider->init (provider)) << "a second init";
    // A null receiver here and a null id next are refused without forwarding; neither shows up in
    // the log.
    EXPECT_FALSE (provider->get_metadata (provider, 0, "/a.vesk", nullptr)) << "no receiver";
    EXPECT_EQ (provider->get_extension (provider, nullptr), nullptr);
    EXPECT_TRUE (provider->get_metadata (provider, 1, "/b.vesk", &receiver));
    EXPECT_EQ (provider->get_extension (provider, "ext"), &extensionRecord);
    EXPECT_EQ (calls, (std::vector<std::string> { "init", "getMetadata 1 /b.vesk", "extension ext" }));

    EXPECT_FALSE (destroyed);
    provider->destroy (provider);
    EXPECT_TRUE (destroyed);
}

TEST (PresetDiscoveryProvider, AFailedInitKeepsRefusingAndNothingThrownGetsOut)
{
    // An init that fails or throws never counts as done.
    for (const bool throws : { false, true })
    {
        std::vector<std::string> calls;
        bool destroyed = false;
        // Both runs have init return false, and the second also throws an int from it.
        const auto* provider = (new Spy (calls, destroyed, false, throws ? "init" : ""))->provider();
        EXPECT_FALSE (provider->init (provider)) << throws;
        EXPECT_FALSE (provider->get_metadata (provider, 0, "/a.vesk", &receiver)) << throws;
        // The refused getMetadata never reaches the Spy, so a failed or thrown init leaves the
        // provider uninitialised.
        EXPECT_EQ (calls, std::vector<std::string> { "init" }) << throws;
        provider->destroy (provider);
        EXPECT_TRUE (destroyed);
    }

    // Thrown from a forwarded call: false or null, and the provider goes on.
    for (const std::string function : { "getMetadata", "extension" })
    {
        std::vector<std::string> calls;
        bool destroyed = false;
        // The Spy lives on the stack here, so destroy is not called, and its destructor runs at
        // the end of each loop pass.
        Spy spy { calls, destroyed, true, function };
        const auto* provider = spy.provider();
        ASSERT_TRUE (provider->init (provider));
        // getMetadata is false only when its override threw; a throw from extension does not
        // affect it.
        EXPECT_EQ (provider->get_metadata (provider, 0, "/a.vesk", &receiver), function != "getMetadata") << function;
        EXPECT_EQ (provider->get_extension (provider, "ext") == nullptr, function == "extension") << function;
        // All three calls reached the Spy, so a throw from one override does not stop later calls
        // being forwarded.
        EXPECT_EQ (calls.size(), 3u) << function;
    }
}
} // namespace
