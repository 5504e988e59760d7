/*
 * Tests ParamHolder, a group that registers parameters and nested groups and later hands the
 * parameters to a JUCE processor. The Tree fixture mixes direct members, nested ParamHolder
 * subclasses, a range of switches, an empty group and a group held through a pointer, and
 * registers them out of declaration order. Tests check recursive counting, depth-first visiting,
 * the shared arena and ownership moving from member pointers to the holder and then to the
 * processor. Groups register their members with add in their constructors, and
 * connectParametersToProcessor runs afterwards. Repeated, cyclic, empty or non-owning misuse is
 * expected to throw std::logic_error.
 */
#include <params/EnumChoiceParameter.h>
#include <params/MetricParameter.h>
#include <params/ParamHolder.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>
#include "support/TestProcessor.h"

namespace
{
using qlib::core::OptionalPointer;
using qlib::params::BoolParameter;
using qlib::params::ChoiceParameter;
using qlib::params::EnumChoiceParameter;
using qlib::params::FloatParameter;
using qlib::params::MetricParameter;
using qlib::params::ParamHolder;

// Nested groups are built against their parent's address, so the tests require that a holder can
// never be copied or moved.
static_assert (! std::is_copy_constructible_v<ParamHolder>);
static_assert (! std::is_move_constructible_v<ParamHolder>);
static_assert (! std::is_copy_assignable_v<ParamHolder>);
static_assert (! std::is_move_assignable_v<ParamHolder>);

/** The least a processor needs to be: parameters are all these tests look at. */
class TestProcessor : public quenz::test::TestProcessor
{
public:
    // Returns the IDs in the order the processor holds its parameters, which is the host order
    // compared against treeHostOrder.
    std::vector<std::string> parameterIds() const
    {
        std::vector<std::string> ids;
        for (auto* p : getParameters())
            ids.push_back (dynamic_cast<juce::AudioProcessorParameterWithID*> (p)->paramID.toStdString());
        return ids;
    }
};

// Text conversions that ignore their input; makeFloat must pass some function, but these tests
// never read parameter text.
juce::String noText (float) { return {}; }
float noValue (const juce::String&) { return 0.0f; }

// Builds a float parameter on 0..1 with default 0.5, named after its ID, in an OptionalPointer
// that starts as the owner.
OptionalPointer<FloatParameter> makeFloat (const char* id)
{
    return std::make_unique<FloatParameter> (juce::ParameterID { id, 10000 }, id, juce::NormalisableRange<float> { 0.0f, 1.0f }, 0.5f, &noText, &noValue);
}

OptionalPointer<BoolParameter> makeBool (const char* id)
{
    return std::make_unique<BoolParameter> (juce::ParameterID { id, 10000 }, id);
}

OptionalPointer<ChoiceParameter> makeChoice (const char* id)
{
    return std::make_unique<ChoiceParameter> (juce::ParameterID { id, 10000 }, id, juce::StringArray { "x", "y" }, 0);
}

enum class Mode
{
    A,
    B
};

/** Something like a duck group: a fixed set of switches registered as one range. */
struct SwitchSet
{
    // Registered as one range through begin and end, so the three switches count as the Tree's own
    // parameters rather than as a nested group.
    std::array<OptionalPointer<BoolParameter>, 3> slots { makeBool ("sw0"), makeBool ("sw1"), makeBool ("sw2") };
    auto begin() { return slots.begin(); }
    auto end() { return slots.end(); }
};

struct InnerGroup : ParamHolder
{
    explicit InnerGroup (ParamHolder& parent)
        : ParamHolder (&parent, "inner")
    {
        // Registered in this order, so metric comes before mode in the host order.
        add (metric, mode);
    }

    OptionalPointer<MetricParameter> metric { std::make_unique<MetricParameter> (juce::ParameterID { "metric", 10000 }, "metric", juce::NormalisableRange<float> { 1.0f, 10.0f }, 2.0f, "F", 1) };
    OptionalPointer<EnumChoiceParameter<Mode>> mode { std::make_unique<EnumChoiceParameter<Mode>> (juce::ParameterID { "mode", 10000 }, "mode", Mode::A, juce::StringArray { "A", "B" }) };
};

struct MiddleGroup : ParamHolder
{
    explicit MiddleGroup (ParamHolder& parent)
        : ParamHolder (&parent, "middle")
    {
        // mixed kinds in one call, a nested group in the middle of them
        add (toggle, choice, inner, level);
    }

    OptionalPointer<BoolParameter> toggle = makeBool ("toggle");
    OptionalPointer<ChoiceParameter> choice = makeChoice ("choice");
    // The ParamHolder base is constructed before any member, so inner gets a built parent here and
    // runs its own add before MiddleGroup's constructor body adds inner.
    InnerGroup inner { *this };
    OptionalPointer<FloatParameter> level = makeFloat ("level");
};

struct LastGroup : ParamHolder
{
    explicit LastGroup (ParamHolder& parent)
        : ParamHolder (&parent, "last")
    {
        add (tail);
    }
    OptionalPointer<FloatParameter> tail = makeFloat ("tail");
};

/** A root with nested groups of every kind, registered out of declaration order. */
struct Tree : ParamHolder
{
    // The add order, not the declaration order, decides the host order: empty adds no parameters,
    // and last is a group reached through a pointer.
    Tree()
    {
        add (first, middle, switches, empty, last, finalLevel);
    }

    OptionalPointer<FloatParameter> finalLevel = makeFloat ("final"); // declared first, registered last
    OptionalPointer<FloatParameter> first = makeFloat ("first");
    MiddleGroup middle { *this };
    SwitchSet switches;
    ParamHolder empty { this, "empty" };
    OptionalPointer<LastGroup> last { std::make_unique<LastGroup> (*this) };
    // Never passed to add, so it keeps its ownership and is absent from every count and from the
    // host order.
    OptionalPointer<FloatParameter> neverRegistered = makeFloat ("unregistered");
};

// Depth-first in add order: first, then middle's toggle and choice, inner's metric and mode,
// middle's level, the three switches, last's tail, and final last.
const std::vector<std::string> treeHostOrder { "first", "toggle", "choice", "metric", "mode", "level", "sw0", "sw1", "sw2", "tail", "final" };

TEST (ParamHolder, CountsRecursively)
{
    Tree tree;
    // 11 = first + middle's 5 + 3 switches + tail + final; middle's 5 = toggle, choice and level
    // plus inner's 2.
    EXPECT_EQ (tree.count(), 11);
    EXPECT_EQ (tree.middle.count(), 5);
    EXPECT_EQ (tree.middle.inner.count(), 2);
    EXPECT_EQ (tree.empty.count(), 0);
}

TEST (ParamHolder, NestedGroupsShareTheRootArena)
{
    Tree tree;
    // Groups at any depth, including one held through a pointer, report the root's arena object; a
    // root built without a name has an empty name.
    EXPECT_EQ (&tree.middle.getArena(), &tree.getArena());
    EXPECT_EQ (&tree.middle.inner.getArena(), &tree.getArena());
    EXPECT_EQ (&tree.last->getArena(), &tree.getArena());
    EXPECT_EQ (tree.middle.getName(), "middle");
    EXPECT_TRUE (tree.getName().empty());
}

TEST (ParamHolder, AddTakesOwnershipButKeepsThePointer)
{
    Tree tree;
    // After add, the member no longer owns the parameter but still points at it, so it stays
    // usable while the holder owns it.
    EXPECT_FALSE (tree.first.isOwner());
    EXPECT_NE (tree.first.get(), nullptr);
    for (auto& slot : tree.switches.slots)
        EXPECT_FALSE (slot.isOwner());
    EXPECT_FALSE (tree.middle.inner.metric.isOwner());
    EXPECT_TRUE (tree.neverRegistered.isOwner());
    // destroying the unconnected tree deletes every parameter once (checked by the sanitizer build)
}

TEST (ParamHolder, VisitsDepthFirstInInsertionOrderWithKinds)
{
    Tree tree;
    std::vector<std::string> ids;
    std::string kinds;
    std::vector<std::size_t> indices;
    // metric is expected as 'f' and mode as 'c' in the kinds string, so the visitor receives them
    // as FloatParameter and ChoiceParameter. The index runs over the whole tree, from 0 to 10, not
    // per group.
    tree.doForAllParameters ([&] (auto& parameter, std::size_t index) {
        using P = std::decay_t<decltype (parameter)>;
        ids.push_back (parameter.paramID.toStdString());
        indices.push_back (index);
        if constexpr (std::is_same_v<P, FloatParameter>)
            kinds += 'f';
        else if constexpr (std::is_same_v<P, ChoiceParameter>)
            kinds += 'c';
        else
            kinds += 'b';
    });
    EXPECT_EQ (ids, treeHostOrder);
    EXPECT_EQ (kinds, "fbcfcfbbbff");
    EXPECT_EQ (indices, (std::vector<std::size_t> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }));

    int visited = 0;
    // A non-generic callback taking juce::RangedAudioParameter& is accepted as well and sees all
    // 11.
    tree.doForAllParameters ([&] (juce::RangedAudioParameter&, std::size_t) { ++visited; });
    EXPECT_EQ (visited, 11);
}

TEST (ParamHolder, OwnParametersLeaveNestedGroupsOut)
{
    Tree tree;
    const auto ownIds = [] (const ParamHolder& group) {
        std::vector<std::string> ids;
        // Here the index restarts at 0 in each group. Nested groups' parameters are left out,
        // while the switch range counts as the group's own.
        group.doForOwnParameters ([&] (auto& parameter, std::size_t index) {
            EXPECT_EQ (index, ids.size());
            ids.push_back (parameter.paramID.toStdString());
        });
        return ids;
    };
    EXPECT_EQ (ownIds (tree), (std::vector<std::string> { "first", "sw0", "sw1", "sw2", "final" }));
    EXPECT_EQ (ownIds (tree.middle), (std::vector<std::string> { "toggle", "choice", "level" }));
    EXPECT_TRUE (ownIds (tree.empty).empty());
}

TEST (ParamHolder, ConnectingGivesTheDepthFirstHostOrderAndHandsOwnershipOver)
{
    // The processor is made outside the inner scope so that it outlives the tree.
    auto processor = std::make_unique<TestProcessor>();
    {
        Tree tree;
        tree.connectParametersToProcessor (*processor);

        EXPECT_EQ (processor->parameterIds(), treeHostOrder);
        const auto& parameters = processor->getParameters();
        // Each parameter's index equals its position in the processor's list.
        for (int i = 0; i < parameters.size(); ++i)
            EXPECT_EQ (parameters[i]->getParameterIndex(), i);

        // the members still point at the registered objects
        EXPECT_EQ (parameters[3], tree.middle.inner.metric.get());
        EXPECT_EQ (parameters[10], tree.finalLevel.get());
        // The count stays 11 after connecting, so the groups keep their records after handing the
        // objects over.
        EXPECT_EQ (tree.count(), 11);

        // connecting again would register everything twice
        EXPECT_THROW (tree.connectParametersToProcessor (*processor), std::logic_error);
        // The rejected second connect added nothing, so the processor still holds 11.
        EXPECT_EQ (processor->getParameters().size(), 11);
    }
    // the tree is gone; the processor still owns and finally deletes the parameters
    EXPECT_EQ (processor->getParameters().size(), 11);
    // The processor now owns the parameters and deletes them here.
    processor.reset();
}

TEST (ParamHolder, ProcessorMayGoFirst)
{
    auto processor = std::make_unique<TestProcessor>();
    // The reverse of the previous test's order: the tree is destroyed after the processor.
    Tree tree;
    tree.connectParametersToProcessor (*processor);
    processor.reset(); // deletes the parameters; the groups must not touch them afterwards
}

TEST (ParamHolder, IndicesContinueAfterParametersTheProcessorAlreadyHas)
{
    TestProcessor processor;
    // The processor takes ownership of this raw pointer.
    processor.addParameter (new BoolParameter ({ "existing", 10000 }, "existing"));
    ParamHolder root;
    auto a = makeFloat ("a");
    root.add (a);
    root.connectParametersToProcessor (processor);
    // The index continues after the existing parameter instead of starting at 0.
    EXPECT_EQ (a->getParameterIndex(), 1);
}

TEST (ParamHolder, NonOwningGroupOnlyRefers)
{
    auto owned = makeFloat ("owned_elsewhere");
    {
        // The false argument makes the group non-owning: add leaves owned as the owner, and
        // connecting is expected to throw without adding anything.
        ParamHolder view { "view", false };
        view.add (owned);
        EXPECT_TRUE (owned.isOwner());
        EXPECT_EQ (view.count(), 1);
        EXPECT_FALSE (view.isOwning());

        TestProcessor processor;
        EXPECT_THROW (view.connectParametersToProcessor (processor), std::logic_error);
        EXPECT_EQ (processor.getParameters().size(), 0);
    }
    EXPECT_TRUE (owned.isOwner()); // the view did not delete it
}

TEST (ParamHolder, CanDrawOnAnArenaItsOwnerProvides)
{
    qlib::core::ChainedArenaAllocator arena { 8192 };
    std::array<ParamHolder*, 2> holders {};
    // Both holders are non-owning and share an arena supplied from outside, so b can be registered
    // in both.
    auto first = std::make_unique<ParamHolder> (arena, "", false);
    auto second = std::make_unique<ParamHolder> (arena, "", false);
    holders = { first.get(), second.get() };
    auto a = makeFloat ("a");
    auto b = makeBool ("b");
    holders[0]->add (a, b);
    holders[1]->add (b);
    EXPECT_EQ (&holders[0]->getArena(), &arena);
    EXPECT_EQ (holders[0]->count(), 2);
    EXPECT_EQ (holders[1]->count(), 1);
    // Registration takes its storage from the supplied arena.
    EXPECT_GT (arena.getTotalBytesUsed(), 0u);
}

TEST (ParamHolder, AGroupIsAddedOnceAndNeverIntoItself)
{
    ParamHolder root;
    // Passing &root only sets the parent; nothing is registered until add, and grandChild is added
    // to child even though its parent is root.
    ParamHolder child { &root, "child" };
    ParamHolder grandChild { &root, "grand child" };
    root.add (child);
    child.add (grandChild);

    // child is already registered, and a group may not contain itself.
    EXPECT_THROW (root.add (child), std::logic_error);
    EXPECT_THROW (root.add (root), std::logic_error);

    ParamHolder other;
    // grandChild already belongs to child, so no other group can take it.
    EXPECT_THROW (other.add (grandChild), std::logic_error);
    // None of these groups holds parameters, and the rejected adds left nothing behind.
    EXPECT_EQ (root.count(), 0);
}

TEST (ParamHolder, CycleIsRejected)
{
    ParamHolder a;
    ParamHolder b { &a, "b" };
    // The parent link does not stop b from containing a; only the cycle a in b in a is refused.
    b.add (a); // a is now inside b ...
    EXPECT_THROW (a.add (b), std::logic_error); // ... so b cannot go inside a
}

TEST (ParamHolder, EmptyPointerIsRejected)
{
    ParamHolder root;
    OptionalPointer<FloatParameter> empty;
    EXPECT_THROW (root.add (empty), std::logic_error);
}

TEST (ParamHolder, VersionStreamingRunsParentThenNestedGroupsInOrder)
{
    Tree tree;
    std::vector<std::string> calls;
    qlib::core::Version seen;
    // The callbacks are set in an order different from the expected call order, so the order comes
    // from the tree: the parent first, then nested groups depth-first in add order. The version is
    // passed through unchanged.
    tree.versionStreamingCallback = [&] (const qlib::core::Version& v) {
        seen = v;
        calls.push_back ("root");
    };
    tree.middle.inner.versionStreamingCallback = [&] (const qlib::core::Version&) { calls.push_back ("inner"); };
    tree.last->versionStreamingCallback = [&] (const qlib::core::Version&) { calls.push_back ("last"); };
    tree.middle.versionStreamingCallback = [&] (const qlib::core::Version&) { calls.push_back ("middle"); };

    tree.applyVersionStreaming ({ 0, 2, 22 });
    EXPECT_EQ (calls, (std::vector<std::string> { "root", "middle", "inner", "last" }));
    EXPECT_EQ (seen, (qlib::core::Version { 0, 2, 22 }));
}

TEST (ParamHolder, ManyParametersSpillIntoFurtherArenaBlocks)
{
    TestProcessor processor;
    ParamHolder root;
    std::vector<OptionalPointer<BoolParameter>> switches;
    // 1100 switches are added in one call from a vector; the test expects the arena to need more
    // than one block for them.
    for (int i = 0; i < 1100; ++i)
        switches.push_back (makeBool (("s" + juce::String (i)).toRawUTF8()));
    root.add (switches);
    EXPECT_EQ (root.count(), 1100);
    EXPECT_GT (root.getArena().getNumBlocks(), 1u);

    root.connectParametersToProcessor (processor);
    EXPECT_EQ (processor.getParameters().size(), 1100);
    // Even after spilling into further blocks, the processor's last parameter is the object the
    // vector's last member points at.
    EXPECT_EQ (processor.getParameters()[1099], switches[1099].get());
}
} // namespace
