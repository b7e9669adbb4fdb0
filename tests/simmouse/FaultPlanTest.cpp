/*
 * Checks FaultPlan, which hands out one FaultDecision per request through next(). The refusal and
 * drop counters each go down by one per call. A counted delay lasts for its count, while an
 * uncounted delay applies to every reply until it is replaced. clear() ends all of them at once.
 */
#include "simmouse/FaultPlan.h"

#include <gtest/gtest.h>

namespace r931::sim {
namespace {

using std::chrono::milliseconds;

TEST(FaultPlan, CountersAreConsumedOneRequestAtATime) {
  FaultPlan plan;
  // Trace: refuse 2, drop 1 and delay 3. The first call uses all three, the second refuses and
  // delays, the third only delays, and the fourth has no fault left.
  plan.refuseRequests(2, 0xFE);
  plan.dropReplies(1);
  plan.delayReplies(milliseconds(40), 3);

  const FaultDecision first = plan.next();
  EXPECT_TRUE(first.refuse);
  EXPECT_EQ(first.refusalStatus, 0xFE);
  EXPECT_TRUE(first.dropReply);
  EXPECT_EQ(first.delay, milliseconds(40));

  const FaultDecision second = plan.next();
  EXPECT_TRUE(second.refuse);
  EXPECT_FALSE(second.dropReply);

  const FaultDecision third = plan.next();
  EXPECT_FALSE(third.refuse);
  EXPECT_EQ(third.delay, milliseconds(40));

  const FaultDecision fourth = plan.next();
  EXPECT_EQ(fourth.delay, milliseconds(0));
  EXPECT_EQ(plan.pendingDrops(), 0u);
  EXPECT_EQ(plan.pendingRefusals(), 0u);
}

TEST(FaultPlan, DelayForEveryReplyLastsUntilReset) {
  FaultPlan plan;
  plan.delayReplies(milliseconds(25));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(plan.next().delay, milliseconds(25)) << i;
  plan.delayReplies(milliseconds(0));
  EXPECT_EQ(plan.next().delay, milliseconds(0));
  // A negative delay is treated as no delay, even with a count.
  plan.delayReplies(milliseconds(-5), 2);  // nonsense delay: on time
  EXPECT_EQ(plan.next().delay, milliseconds(0));
}

TEST(FaultPlan, ClearEndsEveryFault) {
  FaultPlan plan;
  plan.refuseRequests(5, 0xFF);
  plan.dropReplies(5);
  plan.delayReplies(milliseconds(10));
  plan.clear();
  const FaultDecision decision = plan.next();
  EXPECT_FALSE(decision.refuse);
  EXPECT_FALSE(decision.dropReply);
  EXPECT_EQ(decision.delay, milliseconds(0));
}

}  // namespace
}  // namespace r931::sim
