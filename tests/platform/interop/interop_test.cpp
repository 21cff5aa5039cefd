// The native bridge's plumbing: messages by object name between frames, the "native"
// input-script event, and the desktop build without an activity.

#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "platform/interop/interop.h"
#include "tests/support/test_engine.h"

namespace ts {
namespace {

// Remembers every message it gets.
struct Listener : Component {
  std::vector<std::string> got;
  // Stays -1 until a message arrives, then holds the frame of the latest one only.
  int64_t frame = -1;
  void onAdClose(std::string text) {
    got.push_back(text);
    frame = engine().time().frameCount();
  }
  static void reflect(Reflect<Listener>& r) { r.op("onAdClose", &Listener::onAdClose); }
};

class InteropTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    registerComponent<Listener>("InteropListener");
    interop = &installInterop(engine(), "none");
    // Native messages pass only for an object name and handler opened here. Everything the tests
    // post to "SDKManager" depends on this pair, and the object's name below has to match it
    // letter by letter.
    interop->acceptNative("SDKManager", {"onAdClose"});
    GameObject* o = world().createObject("SDKManager");
    listener = o->addComponent<Listener>();
  }
  Interop* interop = nullptr;
  Listener* listener = nullptr;
};

TEST_F(InteropTest, MessagesArriveByNameAtTheNextFrameBegin) {
  step();
  // Read after a full step and before posting, so it names the frame the posts belong to. One more
  // step raises the count by one, which is why the listener must have noted postedIn + 1.
  const int64_t postedIn = engine().time().frameCount();
  interop->post({"SDKManager", "onAdClose", "{\"type\":\"30\"}"});
  interop->post({"SDKManager", "onAdClose", "second"});
  EXPECT_TRUE(listener->got.empty()) << "delivery never happens inside the poster's call";
  step();
  ASSERT_EQ(listener->got, (std::vector<std::string>{"{\"type\":\"30\"}", "second"}));
  EXPECT_EQ(listener->frame, postedIn + 1);
  EXPECT_EQ(interop->pendingCount(), 0u);
}

TEST_F(InteropTest, UnknownObjectIsAWarningAndOthersStillArrive) {
  // Opens the pair first, so the message gets past the accept list and fails at finding the
  // object. It is also posted before the good one, which shows that a failed delivery does not end
  // the queue.
  interop->acceptNative("Nobody", {"onAdClose"});
  interop->post({"Nobody", "onAdClose", "x"});
  interop->post({"SDKManager", "onAdClose", "y"});
  step();
  EXPECT_TRUE(log->hasWarning("Nobody")) << log->dump();
  EXPECT_EQ(listener->got, std::vector<std::string>{"y"});
}

TEST_F(InteropTest, HandlersNotOpenedToNativeCodeAreDropped) {
  // Two ways to miss the accept list: a known object with a handler that was not opened, and an
  // opened handler name on another object. Each leaves its own "not accepted" warning, hence the
  // count of 2.
  interop->post({"SDKManager", "DestroySelf", "x"});
  interop->post({"Other", "onAdClose", "x"});
  step();
  EXPECT_TRUE(listener->got.empty());
  EXPECT_EQ(log->count(LogLevel::Warning, "not accepted"), 2) << log->dump();
}

TEST_F(InteropTest, DesktopHasNoActivity) {
  EXPECT_FALSE(interop->hasActivity());
  interop->call("showRewardVideo", {int32_t(3)});
  // A call that wants a text gets nullopt here, which a caller can tell apart from an empty
  // answer.
  EXPECT_EQ(interop->callString("getWaterFallSetting", {int32_t(0), int32_t(1)}), std::nullopt);
  EXPECT_EQ(engine().application().platform(), Platform::LinuxDesktop);
}

TEST_F(InteropTest, UnknownSdkNameFallsBackToNone) {
  installInterop(engine(), "real");
  EXPECT_TRUE(log->hasWarning("real"));
  EXPECT_FALSE(interop->hasActivity());
}

TEST_F(InteropTest, NativeScriptEventQueuesTheMessage) {
  const auto* h = ScriptEvents::handler("native");
  ASSERT_NE(h, nullptr);
  Json e = Json::parse(R"({"t":4,"native":{"object":"SDKManager","handler":"onAdClose","payload":"{\"type\":\"61\"}"}})");
  // The handler returns an error text, and an empty one means success. It only queues the message,
  // so the listener has nothing until the step below.
  EXPECT_EQ((*h)(engine(), e), "");
  step();
  EXPECT_EQ(listener->got, std::vector<std::string>{"{\"type\":\"61\"}"});
}

TEST_F(InteropTest, MalformedNativeScriptEventsAreErrorTexts) {
  const auto* h = ScriptEvents::handler("native");
  ASSERT_NE(h, nullptr);
  struct Case {
    const char* event;
    // A fragment the error text must contain; the wording around it is free to change.
    const char* mentions;
  };
  const Case cases[] = {
      {R"({"t":1})", "needs \"native\""},
      {R"({"t":1,"native":"SDKManager"})", "needs \"native\""},
      {R"({"t":1,"native":{}})", "\"object\""},
      {R"({"t":1,"native":{"object":"SDKManager"}})", "\"handler\""},
      {R"({"t":1,"native":{"object":"","handler":"onAdClose"}})", "empty"},
      {R"({"t":1,"native":{"object":3,"handler":"onAdClose"}})", "must be a text"},
      {R"({"t":1,"native":{"object":"SDKManager","handler":"onAdClose","payload":{"type":"30"}}})", "\"payload\""},
  };
  for (const Case& c : cases) {
    std::string err = (*h)(engine(), Json::parse(c.event));
    EXPECT_NE(err.find(c.mentions), std::string::npos) << c.event << " -> " << err;
  }
  // None of the rejected events may have queued anything. This has to stand before the valid event
  // below, which does queue a message.
  EXPECT_EQ(interop->pendingCount(), 0u);
  // A payload may be left out: an empty text is delivered.
  EXPECT_EQ((*h)(engine(), Json::parse(R"({"native":{"object":"SDKManager","handler":"onAdClose"}})")), "");
}

}  // namespace
}  // namespace ts
