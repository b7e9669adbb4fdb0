/*
 * Tests ObserverImpl and ReceiverImpl with an int result and a string argument. Publish calls
 * OnSkinChanged on each attachment in the order they were attached. A receiver may be attached
 * more than once and each attachment counts. Destroying either side removes it from the other.
 * LoggingReceiver writes to a shared log, so the tests can compare the order of calls.
 */
#include "base/ObserverImpl.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace r931 {
namespace {

using Observer = ObserverImpl<int, std::string>;
using Receiver = ReceiverImpl<int, std::string>;

// Writes each change it hears, after its own tag, into one shared log.
class LoggingReceiver : public Receiver {
 public:
  LoggingReceiver(std::string tag, std::vector<std::string>& log)
      : tag_(std::move(tag)), log_(log) {}
  int OnSkinChanged(std::string change) override {
    log_.push_back(tag_ + ":" + change);
    // Lets a test run code in the middle of a publish, such as destroying another receiver.
    if (onChange) onChange();
    return 1;
  }
  std::function<void()> onChange;

 private:
  std::string tag_;
  std::vector<std::string>& log_;
};

TEST(ObserverImplTest, PublishesToEachAttachmentInAttachOrderAndIgnoresNull) {
  std::vector<std::string> log;
  LoggingReceiver b("b", log), a("a", log);
  Observer observer;
  observer.AttachReceiver(&b);
  // Attaching null is ignored, so the count below is 3, not 4.
  observer.AttachReceiver(nullptr);
  observer.AttachReceiver(&a);
  observer.AttachReceiver(&b);
  observer.Publish("red");
  EXPECT_EQ(log, (std::vector<std::string>{"b:red", "a:red", "b:red"}));
  EXPECT_EQ(observer.ReceiverCount(), 3u);
  // b was attached twice to the same observer, and each attachment counts.
  EXPECT_EQ(b.ObserverCount(), 2u);
}

TEST(ObserverImplTest, DetachRemovesTheFirstAttachmentOnly) {
  std::vector<std::string> log;
  LoggingReceiver a("a", log), b("b", log);
  Observer observer;
  observer.AttachReceiver(&a);
  observer.AttachReceiver(&b);
  observer.AttachReceiver(&a);
  // Removes only the first of a's two attachments, so after b the later a is still called.
  observer.DetachReceiver(&a);
  observer.DetachReceiver(nullptr);
  observer.Publish("x");
  EXPECT_EQ(log, (std::vector<std::string>{"b:x", "a:x"}));
  EXPECT_EQ(a.ObserverCount(), 1u);
  LoggingReceiver never("n", log);
  observer.DetachReceiver(&never);  // not attached: nothing changes
  EXPECT_EQ(observer.ReceiverCount(), 2u);
}

TEST(ObserverImplTest, ADestroyedReceiverLeavesEveryObserver) {
  std::vector<std::string> log;
  Observer first, second;
  LoggingReceiver kept("kept", log);
  {
    LoggingReceiver gone("gone", log);
    first.AttachReceiver(&gone);
    // A double attachment still ends with the receiver's destruction: both are dropped.
    first.AttachReceiver(&gone);
    second.AttachReceiver(&gone);
    second.AttachReceiver(&kept);
  }
  EXPECT_EQ(first.ReceiverCount(), 0u);
  first.Publish("1");
  second.Publish("2");
  EXPECT_EQ(log, (std::vector<std::string>{"kept:2"}));
}

TEST(ObserverImplTest, ADestroyedObserverIsForgottenByItsReceivers) {
  std::vector<std::string> log;
  LoggingReceiver receiver("r", log);
  {
    Observer observer;
    observer.AttachReceiver(&receiver);
    observer.AttachReceiver(&receiver);
  }
  EXPECT_EQ(receiver.ObserverCount(), 0u);
  // After the observer is gone, calling DetachFromAll must find nothing to reach.
  receiver.DetachFromAll();  // nothing left to reach
}

// A receiver that goes while a change is being published is not called
// after it went.
TEST(ObserverImplTest, AReceiverDetachedDuringAPublishIsNotCalledAgain) {
  std::vector<std::string> log;
  Observer observer;
  auto later = std::make_unique<LoggingReceiver>("later", log);
  LoggingReceiver first("first", log);
  // Destroys the later receiver from inside first's callback, during the same publish.
  first.onChange = [&] { later.reset(); };
  observer.AttachReceiver(&first);
  observer.AttachReceiver(later.get());
  observer.Publish("x");
  EXPECT_EQ(log, (std::vector<std::string>{"first:x"}));
  EXPECT_EQ(observer.ReceiverCount(), 1u);
}

}  // namespace
}  // namespace r931
