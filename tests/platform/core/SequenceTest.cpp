/*
 * Checks sequences written as C++ coroutines: when they run, how they wait and how they are
 * stopped. Host supplies small routines that write to its trace, and StartCoroutine runs one up to
 * its first suspension and returns a handle that is true while the sequence is alive. Each Step
 * then resumes those whose wait is over. Witness objects inside the routines count live frames in
 * gAlive, and the fixture checks after each test that none are left.
 */
#include <gtest/gtest.h>

#include "platform/core/Coroutine.h"
#include "platform/core/Engine.h"
#include "tests/support/EngineTest.h"

using namespace platform;

namespace {
int gAlive = 0;  // RAII witnesses inside coroutine frames: frames must be freed on every path
// As a local of a routine it is built when the body starts and destroyed with the frame, whether
// the body ends or is stopped halfway.
struct Witness {
    Witness() { ++gAlive; }
    ~Witness() { --gAlive; }
};

struct Host : Component {
    std::vector<std::string> trace;

    Routine Steps() {
        Witness w;
        trace.push_back("a");
        co_await NextFrame();
        trace.push_back("b");
        co_await NextFrame();
        trace.push_back("c");
    }
    Routine Scaled(float s) {
        Witness w;
        co_await WaitForSeconds(s);
        trace.push_back("scaled");
    }
    Routine Real(float s) {
        Witness w;
        co_await WaitForSecondsRealtime(s);
        trace.push_back("real");
    }
    Routine Inner() {
        Witness w;
        trace.push_back("inner-start");
        co_await NextFrame();
        trace.push_back("inner-end");
    }
    Routine Immediate() {
        trace.push_back("immediate");
        // The co_return makes this a coroutine although it never waits.
        co_return;
    }
    Routine Outer() {
        Witness w;
        trace.push_back("outer-start");
        co_await Immediate();  // finishes without suspending
        co_await Inner();
        trace.push_back("outer-end");
    }
    Routine Forever() {
        Witness w;
        // Has no end of its own, so its frame is freed only by stopping it or destroying its
        // owner.
        for (;;) co_await NextFrame();
    }
    // Takes the handle of a sequence that runs by itself, whereas Outer awaits a Routine, which
    // runs as its child.
    Routine AwaitOther(Coroutine other) {
        Witness w;
        co_await other;
        trace.push_back("other-done");
    }
    // Reads the caller's flag through the pointer in later frames, so the flag must outlive the
    // wait.
    Routine Until(bool* flag) {
        co_await WaitUntil([flag] { return *flag; });
        trace.push_back("until");
    }
    Routine StopsItself() {
        Witness w;
        trace.push_back("before-stop");
        // This also stops the sequence that is making the call. Its frame is still executing, so
        // the body goes on until the next co_await and is not resumed after that.
        StopAllCoroutines();
        trace.push_back("runs-on-to-the-next-suspension");
        co_await NextFrame();
        trace.push_back("never");
    }
};

class Sequences : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Reset so that a leak in one test does not fail those after it.
        gAlive = 0;
        host = GameObject::Create("Host")->AddComponent<Host>();
    }
    void TearDown() override {
        // The base teardown comes first because some tests end with sequences still running; their
        // frames must be gone before the count is checked.
        EngineTest::TearDown();
        EXPECT_EQ(gAlive, 0) << "a coroutine frame leaked";
    }
    Host* host = nullptr;
};
}  // namespace

TEST_F(Sequences, FirstStepRunsSynchronouslyThenOncePerFrame) {
    Coroutine h = host->StartCoroutine(host->Steps());
    EXPECT_EQ(host->trace, (std::vector<std::string>{"a"}));
    EXPECT_TRUE(h);
    Step();
    EXPECT_EQ(host->trace.back(), "b");
    Step();
    EXPECT_EQ(host->trace.back(), "c");
    // The handle turns false and the frame is freed in the same Step that runs the last line.
    EXPECT_FALSE(h);
    EXPECT_EQ(gAlive, 0);
}

TEST_F(Sequences, ScaledWaitsFollowTheTimeScaleRealtimeWaitsDoNot) {
    Time::timeScale = 0.05f;
    host->StartCoroutine(host->Scaled(0.5f));
    host->StartCoroutine(host->Real(0.5f));
    // 0.5 s of real time at 40 fps is 20 frames; scaled, the same wait takes 400 frames.
    Step(21);
    EXPECT_EQ(host->trace, (std::vector<std::string>{"real"}));
    // 21 + 370 = 391 frames, still short of 400; the 15 after that make 406 and pass it.
    Step(370);
    EXPECT_EQ(host->trace.size(), 1u);
    Step(15);
    EXPECT_EQ(host->trace, (std::vector<std::string>{"real", "scaled"}));
}

TEST_F(Sequences, NestedSequencesRunInlineAndAwaitedHandlesWait) {
    host->StartCoroutine(host->Outer());
    // All of this happens inside StartCoroutine: Immediate never suspends, so Outer goes straight
    // on into Inner.
    EXPECT_EQ(host->trace, (std::vector<std::string>{"outer-start", "immediate", "inner-start"}));
    Step();
    EXPECT_EQ(host->trace.back(), "outer-end") << "the parent resumes in the frame its child ends";

    host->trace.clear();
    Coroutine steps = host->StartCoroutine(host->Steps());
    // Started after Steps, so it is waiting on a sequence that has already run its first part.
    host->StartCoroutine(host->AwaitOther(steps));
    Step();
    EXPECT_EQ(host->trace, (std::vector<std::string>{"a", "b"}));
    Step();
    EXPECT_EQ(host->trace, (std::vector<std::string>{"a", "b", "c", "other-done"}))
        << "a waiter resumes in the frame the awaited sequence ends";

    bool flag = false;
    host->StartCoroutine(host->Until(&flag));
    Step(5);
    EXPECT_NE(host->trace.back(), "until");
    flag = true;
    Step();
    EXPECT_EQ(host->trace.back(), "until");
}

TEST_F(Sequences, StopByHandleByNameAndAll) {
    Coroutine a = host->StartCoroutine(host->Forever());
    host->StartCoroutine("Named", host->Forever());
    host->StartCoroutine("Named", host->Forever());
    Coroutine nested = host->StartCoroutine(host->Outer());
    // Three Forever frames, plus Outer and the Inner it awaits. Immediate has no witness.
    EXPECT_EQ(gAlive, 5);
    host->StopCoroutine(a);
    EXPECT_FALSE(a);
    EXPECT_EQ(gAlive, 4);
    // Stops both sequences started under this name, so the count falls from 4 to 2.
    host->StopCoroutine("Named");
    EXPECT_EQ(gAlive, 2);
    host->StopAllCoroutines();
    EXPECT_EQ(gAlive, 0) << "stopping a parent frees the child it awaits";
    EXPECT_FALSE(nested);
    Step(2);
    EXPECT_EQ(Scheduler::Count(), 0u);
}

TEST_F(Sequences, DeactivationStopsSequencesAndInactiveObjectsCannotStartThem) {
    GameObject* child = GameObject::Create("Child");
    child->transform()->SetParent(host->transform());
    auto* childHost = child->AddComponent<Host>();
    Coroutine c = childHost->StartCoroutine(childHost->Forever());
    Coroutine own = host->StartCoroutine(host->Forever());
    host->SetEnabled(false);
    Step();
    EXPECT_TRUE(own) << "disabling a component leaves its sequences running";
    // No Step follows, so switching the object off must stop the sequences at once.
    host->gameObject()->SetActive(false);
    EXPECT_FALSE(own);
    EXPECT_FALSE(c) << "a child's sequences stop with its parent";
    // The refused start gives a false handle and a warning.
    EXPECT_FALSE(host->StartCoroutine(host->Forever()));
    EXPECT_EQ(CountLogs(LogLevel::Warning, "inactive"), 1);
}

TEST_F(Sequences, ASequenceThatStopsItselfEndsAtItsNextSuspension) {
    Coroutine h = host->StartCoroutine(host->StopsItself());
    // The stop happened during StartCoroutine, so the handle is already dead when it is returned.
    EXPECT_FALSE(h);
    Step(2);
    EXPECT_EQ(host->trace,
              (std::vector<std::string>{"before-stop", "runs-on-to-the-next-suspension"}));
}

TEST_F(Sequences, DestroyingTheOwnerFreesItsSequences) {
    host->StartCoroutine(host->Forever());
    host->StartCoroutine(host->Outer());
    Destroy(host->gameObject());
    // Needed because Destroy takes effect only at the end of a frame.
    Step();
    EXPECT_EQ(gAlive, 0);
    EXPECT_EQ(Scheduler::Count(), 0u);
}

TEST_F(Sequences, ANamedPredicateKeepsWhatItCapturesAlive) {
    // The documented form for predicates that own their captures (see Coroutine.h).
    struct Owner : Component {
        std::weak_ptr<int> seen;
        bool done = false;
        // The pointer is taken by value, so the coroutine frame holds its own copy across the
        // waits.
        Routine Wait(std::shared_ptr<int> value) {
            // The lambda holds a second copy. As a named local the predicate lives in the frame
            // until the body ends.
            auto ready = WaitUntil([value] { return *value > 0; });
            co_await ready;
            done = *value == 1;
        }
    };
    auto* o = GameObject::Create()->AddComponent<Owner>();
    auto value = std::make_shared<int>(0);
    o->StartCoroutine(o->Wait(value));
    // The value is still 0, so the sequence keeps waiting through both frames.
    Step(2);
    *value = 1;
    Step();
    EXPECT_TRUE(o->done);
    // Only the test's own pointer is left. A higher count would mean a leaked copy, a lower one a
    // copy released twice.
    EXPECT_EQ(value.use_count(), 1) << "the sequence's copies are released exactly once";
}
